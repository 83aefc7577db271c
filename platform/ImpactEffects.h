// The shooter framework's effects: a hit effect where a shot strikes, the standard explosion and
// the large explosion. Each spawns its template at the point and removes it after `lifetime`.
#pragma once

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/math.h"

namespace plat {

class ImpactEffects : public eng::Component {
public:
    eng::TemplateRef hitEffect{"Effects/Hit"};
    eng::TemplateRef explosionEffect{"Effects/Explosion"};
    eng::TemplateRef largeExplosionEffect{"Effects/LargeExplosion"};
    // The mark a weapon hit leaves on what it struck (see BulletMark).
    eng::TemplateRef bulletMark{"Effects/BulletMark"};
    float lifetime = 3;  // seconds (scaled) an effect stays

    BRASTION_FIELDS(ImpactEffects, hitEffect, explosionEffect, largeExplosionEffect, bulletMark,
                    lifetime)

    // Each returns the effect object, or nullptr when the template is unset or cannot be built.
    eng::GameObject* SpawnHit(eng::Vec3 point, eng::Vec3 normal);
    eng::GameObject* SpawnExplosion(eng::Vec3 position);
    eng::GameObject* SpawnLargeExplosion(eng::Vec3 position);

private:
    eng::GameObject* Spawn(const eng::TemplateRef& t, eng::Vec3 p, eng::Quat r);
};

// Spawns an effect template at a point for `lifetime` seconds without an effects component.
eng::GameObject* SpawnEffect(const eng::TemplateRef& t, eng::Vec3 position, eng::Quat rotation,
                             float lifetime = 3);

}  // namespace plat
