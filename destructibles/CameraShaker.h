// Shakes the camera it sits on while the shared shake amount is above 0: every frame the amount
// falls by `shakeDecay` and the camera jumps to a random offset, scaled by what is left.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

class CameraShaker : public eng::Component {
private:
    eng::Vec3 initialPosition;

public:
    // Remaining shake amount, one value for every camera; a positive write starts a shake.
    static inline float shake = 0;
    // Shake around the position recorded on the first frame instead of the current one.
    bool keepInitialPosition = false;
    // Taken off `shake` every frame.
    int shakeDecay = 2;

private:
    bool isShaking = false;

public:
    BRASTION_FIELDS(CameraShaker, initialPosition, shake, keepInitialPosition, shakeDecay,
                    isShaking)
    void FirstFrame() override;
    void Frame() override;

    bool shaking() const { return isShaking; }
};
