/*
 * Orbits its object around GO, steered by a one-finger drag and drifting slowly otherwise, while
 * easing the main camera's field of view. Each frame eases x towards a target and then turns by
 * it, so x carries the motion over from frame to frame.
 */
#include "movement/RotateCamers.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"

BRASTION_COMPONENT(RotateCamers)

namespace {
constexpr float kMaxDragPixels = 2;
constexpr float kIdleStepScale = 0.02f;
constexpr float kStepEase = 3;  // of the frame time
constexpr float kZoomedIn = 50, kZoomedOut = 60;
}  // namespace

void RotateCamers::Frame() {
    const float dt = eng::Time::deltaTime();
    eng::Camera* cam = eng::Camera::main();
    if (eng::Input::touchCount() == 1) {
        const eng::Touch t = eng::Input::GetTouch(0);
        // A finger held still leaves x as it was, so the orbit continues at its last rate.
        if (t.phase == eng::TouchPhase::Moved) {
            // Caps the drag speed: a 30 pixel move counts as 2, for a target of 2 *
            // cameraRotateSpeed.
            const float d = std::clamp(t.deltaPosition.x, -kMaxDragPixels, kMaxDragPixels);
            x = eng::Lerp(x, d * cameraRotateSpeed, dt * kStepEase);
            if (cam) {
                cam->fieldOfView = std::clamp(cam->fieldOfView, kZoomedIn, kZoomedOut);
                cam->fieldOfView = eng::Lerp(cam->fieldOfView, kZoomedIn, dt);
            }
        }
    } else {
        // Two or more fingers also land here; the idle target is a hundredth of the full drag
        // target.
        x = eng::Lerp(x, cameraRotateSpeed * kIdleStepScale, dt * kStepEase);
        if (cam) cam->fieldOfView = eng::Lerp(cam->fieldOfView, kZoomedOut, dt);
    }
    if (!GO) return;
    // Orbit about the world up axis through the centre: position and facing turn together.
    const eng::Quat turn = eng::Quat::AngleAxis(x, eng::Vec3::Up());
    const eng::Vec3 centre = GO->transform.position();
    eng::Transform& t = transform();
    t.SetPosition(centre + turn * (t.position() - centre));
    t.SetRotation(turn * t.rotation());
}
