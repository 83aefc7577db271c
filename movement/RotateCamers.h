// An orbit camera: circles the point `GO` slowly on its own, faster under a one-finger horizontal
// drag, and zooms the main camera in while the finger drags.
#pragma once

#include "engine/component.h"

class RotateCamers : public eng::Component {
public:
    float cameraRotateSpeed = 5;
    eng::Ref<eng::GameObject> GO;  // centre of the orbit

    void Frame() override;

    // Current orbit step, degrees per frame.
    float step() const { return x; }

    BRASTION_FIELDS(RotateCamers, cameraRotateSpeed, GO)
private:
    float x = 0;
};
