/*
 * Turns mouse and touch input into yaw on the character's object and pitch on the view camera.
 * LateFrame collects the drag first, then either takes both angles from the ladder's direction or
 * adds the input to them, and last writes the pitch, less the recoil kick, to the camera. The
 * finger that steers is remembered between frames in lookFinger_, where -1 means none.
 */
#include "movement/playerrotate.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "movement/camerarotate.h"

BRASTION_COMPONENT(playerrotate)

eng::Vec2 playerrotate::LookDrag() {
    eng::Vec2 drag;
    bool held = false;
    for (int i = 0; i < eng::Input::touchCount(); ++i) {
        const eng::Touch t = eng::Input::GetTouch(i);
        if (t.phase == eng::TouchPhase::Began && lookFinger_ < 0 &&
            t.position.x > eng::kReferenceWidth / 2)
            lookFinger_ = t.fingerId;
        if (t.fingerId != lookFinger_) continue;
        held = true;
        drag = t.deltaPosition;
        if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled)
            lookFinger_ = -1;
    }
    // Frees the slot when the finger has dropped out of the touch list without an end phase;
    // otherwise no new finger could take over.
    if (!held) lookFinger_ = -1;
    return drag;
}

void playerrotate::LateFrame() {
    eng::GameObject* cam = viewCamera.get();
    camerarotate* recoil = cam ? cam->GetComponent<camerarotate>() : nullptr;
    // Read before the branches so that finger tracking stays current while climbing or stopped.
    const eng::Vec2 drag = LookDrag();
    if (climbing) {
        // Facing the ladder: the yaw and pitch of its direction.
        const eng::Vec3 f = ladderforward;
        if (f.SqrLength() > 1e-8f) {
            const float yaw = std::atan2(f.x, f.z) * eng::kRad2Deg;
            const float flat = std::sqrt(f.x * f.x + f.z * f.z);
            transform().SetRotation(eng::Quat::Euler(0, yaw, 0));
            // A direction of (0, 1, 1) gives yaw 0 and pitch -45; negative pitch looks up.
            pitch_ = -std::atan2(f.y, flat) * eng::kRad2Deg;
        }
    } else if (eng::Time::timeScale() > 0) {
        // Stopped play (a pause menu, a shop) keeps the view where it is.
        const float yaw = eng::Input::GetAxis("Mouse X") * sensitivity + drag.x * touchSensitivity;
        // Screen y grows downwards: dragging up looks up.
        const float up = eng::Input::GetAxis("Mouse Y") * sensitivity - drag.y * touchSensitivity;
        if (yaw != 0) transform().Rotate({0, yaw, 0});
        pitch_ = std::clamp(pitch_ - up, minimumPitch, maximumPitch);
    }
    if (cam) {
        // The kick stays out of pitch_, so recoil does not add up from frame to frame.
        const float kick = recoil ? recoil->kick() : 0;
        cam->transform.SetLocalEulerAngles({pitch_ - kick, 0, 0});
    }
}
