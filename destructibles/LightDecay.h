// Fades the light on its object out, losing the same share of its intensity per second whatever
// the frame rate, and removes the object once the light is nearly out.
#pragma once

#include "engine/component.h"

class LightDecay : public eng::Component {
public:
    // Time constant of the fade, in seconds.
    float lightTime = 0;

private:
    // Amount removed in the current frame.
    float lightDecay = 0;

public:
    static constexpr float kOut = 0.05f;

    BRASTION_FIELDS(LightDecay, lightTime, lightDecay)
    void Frame() override;
};
