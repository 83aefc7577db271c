// The player's view: the mouse axes and a finger dragged on the right half of the screen turn the
// character's object (yaw) and pitch the view camera; the camera's recoil kick is added on top.
// While `climbing` is set the view faces along `ladderforward`, world up as up. While play is
// stopped (time scale 0) the view stays still.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

class playerrotate : public eng::Component {
public:
    bool climbing = false;
    eng::Vec3 ladderforward;
    // The camera that pitches; its recoil component (camerarotate), when it has one, kicks it.
    eng::Ref<eng::GameObject> viewCamera;
    float sensitivity = 2;          // degrees per unit of the mouse axes
    float touchSensitivity = 0.2f;  // degrees per pixel of a finger's drag
    float minimumPitch = -80, maximumPitch = 80;

    BRASTION_FIELDS(playerrotate, climbing, ladderforward, viewCamera, sensitivity,
                    touchSensitivity, minimumPitch, maximumPitch)
    void LateFrame() override;

    float pitch() const { return pitch_; }

private:
    // The drag of the fingers that went down on the right half of the screen, in pixels.
    eng::Vec2 LookDrag();
    float pitch_ = 0;
    int lookFinger_ = -1;
};
