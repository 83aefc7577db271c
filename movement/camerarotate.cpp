/*
 * Adds hits to a capped kick that decays exponentially, whatever the frame rate: at recovery 8,
 * about 37% is left after 0.125 seconds.
 */
#include "movement/camerarotate.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "engine/time.h"

BRASTION_COMPONENT(camerarotate)

void camerarotate::dorecoil(float recoil) {
    if (!(recoil > 0)) return;
    kick_ = std::min(maximumKick, kick_ + recoil * degreesPerRecoil);
}

void camerarotate::Frame() {
    if (kick_ <= 0) return;
    kick_ *= std::exp(-recovery * eng::Time::deltaTime());
    if (kick_ < 0.01f) kick_ = 0;
}
