// The mark a shot of the player's weapon leaves where it struck: a small dark quad on the surface,
// parented under the object that was hit so that it moves (and goes) with it. At most kMaxMarks
// exist; past that the oldest is moved to the new hit, so marks do not pile up without end.
#pragma once

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace plat {

class BulletMark : public eng::Component {
public:
    static constexpr int kMaxMarks = 64;

    // The object that carries the mark and is parented under the hit object; its own object
    // when unset.
    eng::Ref<eng::GameObject> holder;

    BRASTION_FIELDS(BulletMark, holder)
    void Created() override;

    eng::GameObject& holderObject() const { return holder ? *holder : gameObject(); }

    // Leaves a mark of `markTemplate` on `target` at `point`, facing `normal` (a zero normal
    // faces the mark up). Reuses a mark freed by its old carrier (its holder deactivated) or,
    // once kMaxMarks exist, the oldest one. nullptr when the target is going away or the
    // template cannot be built.
    static BulletMark* Leave(const eng::TemplateRef& markTemplate, eng::GameObject& target,
                             eng::Vec3 point, eng::Vec3 normal);
    // How many marks exist now.
    static int count();
};

}  // namespace plat
