// An item the player picks up by walking into it (or by the console's `intel-pickup`). Items
// named "Birefcase Silver(Clone)", "File(Clone)" or "Newspaper(Clone)" are intel: their minimap
// marker is hidden and the intel-pickup hook runs. Then the pickup sound plays at the item and
// the item is removed when it is set to be removed on use.
#pragma once

#include <string_view>

#include "engine/assets.h"
#include "engine/component.h"

namespace plat {

class IntelPickup : public eng::Component {
public:
    bool removeOnUse = true;
    eng::ClipRef pickupSound;

    BRASTION_FIELDS(IntelPickup, removeOnUse, pickupSound)
    void TriggerEnter(eng::Collider& other) override;

    // Picked up by the player; false when it was already picked up.
    bool PickUp();
    bool used() const { return used_; }

    static bool IsIntelName(std::string_view name);

private:
    bool used_ = false;
};

}  // namespace plat
