// The blast that both explosive kinds deal: a sphere query around the explosive, a line-of-sight
// ray to each body found, damage falling off linearly to the body's pivot, delivered by the
// body's layer and components, and an impulse scaled by the body's mass.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gameobject.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/render.h"

namespace destructibles::detail {

// Which explosive deals the blast; it decides the order of the receivers on layer 0.
enum class BlastSource { Target, Explosive };

struct BlastSettings {
    BlastSource source = BlastSource::Explosive;
    eng::Vec3 centre;  // P, the explosive's position at the moment of the blast
    float radius = 7;
    float damage = 200;     // at the centre
    float blastForce = 15;  // impulse per unit of mass
    uint32_t mask = 0;      // layers the sphere query sees
};

// The explosive's working values, updated for each body as the loop handles it.
struct BlastWork {
    float& damageAmt;
    eng::Ref<eng::Collider>& hitCollider;
    eng::Ref<eng::Rigidbody>& hitRigidbody;
};

// Runs the blast of `explosive` (whose own colliders are left out) through the engine's one
// blast computation (eng::Physics::Blast), with line of sight. Returns the number of colliders
// the sphere query found.
size_t RunBlast(eng::GameObject& explosive, const BlastSettings& s, BlastWork work);

// Hides the object's shape: its renderer and those of its parts, which are child objects here.
// Returns the renderers it switched off, for ShowRenderers.
std::vector<eng::Ref<eng::Renderer>> HideRenderers(eng::GameObject& o);
// Shows the object's own renderer and the ones HideRenderers switched off.
void ShowRenderers(eng::GameObject& o, std::vector<eng::Ref<eng::Renderer>>& hidden);

}  // namespace destructibles::detail
