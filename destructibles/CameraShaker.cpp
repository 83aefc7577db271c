/*
 * Every shaker lowers the one shared amount itself, so two active shakers end a shake in half the
 * frames.
 */
#include "destructibles/CameraShaker.h"

#include "engine/random.h"
#include "engine/registry.h"

BRASTION_COMPONENT(CameraShaker)

void CameraShaker::FirstFrame() {
    initialPosition = transform().position();
}

void CameraShaker::Frame() {
    if (shake > 0) {
        // Per frame, not per second.
        shake -= static_cast<float>(shakeDecay);
        if (!keepInitialPosition) initialPosition = transform().position();
        const eng::Vec3 offset{eng::Random::Range(-0.4f, 0.4f), eng::Random::Range(-0.2f, 0.2f),
                               eng::Random::Range(-0.2f, 0.2f)};
        // With 50 left the factor is 50 * 0.002 = 0.1, so x moves by at most 0.04.
        transform().SetPosition(initialPosition + offset * shake * 0.002f);
        isShaking = true;
    } else {
        isShaking = false;
    }
}
