/*
 * Decides once, by a single roll, whether to spawn the effect at this object's position and
 * rotation with this object as parent.
 */
#include "destructibles/GenerateParticles.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(GenerateParticles)

void GenerateParticles::FirstFrame() {
    if (particleChance < 0) {
        eng::Log::Warning(
            "ParticleChance is an invalid number. Clamping the value to make it valid");
        // Only negative values get here, so the result is 1.
        particleChance = std::clamp(particleChance, 1, 100);
    }
    if (particleChance == 0) {
        eng::Log::Warning(
            "ParticleChance is zero. Consider disabling the script since no particles will be "
            "generated");
        return;
    }
    // The roll is 1 to 99, and a chance of 50 passes on 1 to 49, which is 49 cases of 99.
    const int roll = eng::Random::Range(1, 100);
    if (roll >= particleChance) return;
    if (particles.empty()) {
        eng::Log::Warning("GenerateParticles on " + gameObject().name + ": no particles set");
        return;
    }
    eng::World::Get().Instantiate(particles, transform().position(), transform().rotation(),
                                  &transform());
}
