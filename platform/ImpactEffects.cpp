/*
 * Turns effect templates into scene objects with a limited life: the component's methods choose
 * the template and rotation, and SpawnEffect builds the object and schedules its removal.
 */
#include "platform/ImpactEffects.h"

#include "engine/registry.h"
#include "engine/world.h"

namespace plat {

BRASTION_COMPONENT(ImpactEffects)

eng::GameObject* ImpactEffects::SpawnHit(eng::Vec3 point, eng::Vec3 normal) {
    // A zero normal gives no direction to face, so the effect keeps the default rotation.
    eng::Quat r = normal.SqrLength() > 0 ? eng::Quat::LookRotation(normal) : eng::Quat{};
    return Spawn(hitEffect, point, r);
}

eng::GameObject* ImpactEffects::SpawnExplosion(eng::Vec3 position) {
    return Spawn(explosionEffect, position, {});
}

eng::GameObject* ImpactEffects::SpawnLargeExplosion(eng::Vec3 position) {
    return Spawn(largeExplosionEffect, position, {});
}

eng::GameObject* ImpactEffects::Spawn(const eng::TemplateRef& t, eng::Vec3 p, eng::Quat r) {
    return SpawnEffect(t, p, r, lifetime);
}

eng::GameObject* SpawnEffect(const eng::TemplateRef& t, eng::Vec3 position, eng::Quat rotation,
                             float lifetime) {
    if (t.empty()) return nullptr;
    eng::GameObject* o = eng::World::Get().Instantiate(t, position, rotation);
    // With a lifetime of zero or less no removal is scheduled here.
    if (o && lifetime > 0) eng::World::Get().Destroy(o, lifetime);
    return o;
}

}  // namespace plat
