/*
 * Picks a template, a spot and a rotation independently at random for each call, and only warns
 * when there is no template to pick.
 */
#include "destructibles/BoxEmitter.h"

#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(BoxEmitter)

void BoxEmitter::EmitBox() {
    if (boxes.empty()) {
        eng::Log::Warning("BoxEmitter on " + gameObject().name + ": no box templates");
        return;
    }
    const auto& box =
        boxes[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(boxes.size())))];
    eng::GameObject* point = emitter.get();
    // Without an emitter point the boxes appear around this object.
    const eng::Vec3 base = point ? point->transform.position() : transform().position();
    // Whole steps with an exclusive upper bound give 8 values per axis, so 64 possible spots at
    // the same height.
    const int i = eng::Random::Range(-4, 4);
    const int k = eng::Random::Range(-4, 4);
    const eng::Vec3 at = base + eng::Vec3{static_cast<float>(i), 0, static_cast<float>(k)};
    const float ex = static_cast<float>(eng::Random::Range(0, 360));
    const float ey = static_cast<float>(eng::Random::Range(0, 360));
    const float ez = static_cast<float>(eng::Random::Range(0, 360));
    eng::Instantiate(box, at, eng::Quat::Euler(ex, ey, ez));
}
