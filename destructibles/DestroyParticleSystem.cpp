#include "destructibles/DestroyParticleSystem.h"

#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"

BRASTION_COMPONENT(DestroyParticleSystem)

void DestroyParticleSystem::Frame() {
    // An object without a particle system has nothing to wait for and is left alone.
    if (auto* ps = gameObject().GetComponent<eng::ParticleSystem>(); ps && ps->isStopped())
        eng::Destroy(&gameObject());
}
