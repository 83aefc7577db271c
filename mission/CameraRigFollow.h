// Keeps the mission's camera rig with the player's body: at the body's position plus an offset,
// turned with the body's yaw. The rig is not a child of the body, so the view stays in place when
// the body is taken away at the end of an attempt, until the end sequence removes the rig.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

class CameraRigFollow : public eng::Component {
public:
    // The body followed: the object tagged "Player".
    eng::Ref<eng::GameObject> target;
    // Where the rig sits relative to the body, in the body's turned frame. The camera's own
    // height goes on the camera inside the rig, so that it is measured from the body's feet.
    eng::Vec3 offset;

    BRASTION_FIELDS(CameraRigFollow, target, offset)
    void FirstFrame() override { Follow(); }
    void LateFrame() override { Follow(); }

    void Follow();
};
