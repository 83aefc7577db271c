/*
 * Turns the view from the mouse axes while `look` is set, with yaw going to the player object, or
 * to the camera itself when there is none, and pitch kept in pitch_. It also gives other code a
 * way to the main camera's control and the player's body.
 */
#include "platform/CameraControl.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "platform/PlayerBody.h"
#include "platform/Tags.h"

namespace plat {

BRASTION_COMPONENT(CameraControl)

void CameraControl::LateFrame() {
    if (!look) return;
    float dx = eng::Input::GetAxis("Mouse X") * sensitivity;
    float dy = eng::Input::GetAxis("Mouse Y") * sensitivity;
    if (dx == 0 && dy == 0) return;
    // Yaw turns the player, pitch only the camera.
    if (eng::GameObject* p = playerObj.get())
        p->transform.Rotate({0, dx, 0});
    else
        transform().Rotate({0, dx, 0});
    pitch_ = std::clamp(pitch_ - dy, -80.0f, 80.0f);
    // Read after the yaw step, so that a camera turning itself keeps its new yaw; roll is reset to
    // 0.
    eng::Vec3 e = transform().localEulerAngles();
    transform().SetLocalEulerAngles({pitch_, e.y, 0});
}

PlayerBody* CameraControl::playerBody() const {
    eng::GameObject* p = playerObj.get();
    return p ? p->GetComponentInChildren<PlayerBody>(true) : nullptr;
}

CameraControl* CameraControl::OfMainCamera() {
    eng::GameObject* cam = eng::FindWithTag(plat::tags::kMainCamera);
    return cam ? cam->GetComponent<CameraControl>() : nullptr;
}

}  // namespace plat
