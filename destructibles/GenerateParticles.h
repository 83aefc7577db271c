// Spawns a particle effect under its object once, on its first frame, with a percentage chance.
// The effect appears with probability (particleChance - 1) / 99 for chances of 1 to 100, and
// always above 100.
#pragma once

#include "engine/assets.h"
#include "engine/component.h"

class GenerateParticles : public eng::Component {
public:
    eng::TemplateRef particles;
    int particleChance = 0;

    BRASTION_FIELDS(GenerateParticles, particles, particleChance)
    void FirstFrame() override;
};
