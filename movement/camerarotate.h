// The recoil of the view: a hit kicks the camera up, and the kick wears off again. The view
// rotation (playerrotate) adds the kick to its own pitch.
#pragma once

#include "engine/component.h"

class camerarotate : public eng::Component {
public:
    float degreesPerRecoil = 0.05f;  // kick in degrees per unit of recoil
    float maximumKick = 6;           // degrees
    float recovery = 8;              // share of the kick lost per second, as a rate

    BRASTION_FIELDS(camerarotate, degreesPerRecoil, maximumKick, recovery)
    BRASTION_HANDLERS(camerarotate, dorecoil)
    void Frame() override;

    // Kicks the view up by `recoil` × `degreesPerRecoil`, up to `maximumKick` in all.
    void dorecoil(float recoil);
    float kick() const { return kick_; }

private:
    float kick_ = 0;
};
