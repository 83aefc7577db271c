// Removes its object once the particle system on it has stopped.
#pragma once

#include "engine/component.h"

class DestroyParticleSystem : public eng::Component {
public:
    void Frame() override;
};
