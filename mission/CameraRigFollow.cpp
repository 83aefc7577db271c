#include "mission/CameraRigFollow.h"

#include <cmath>

#include "engine/registry.h"

BRASTION_COMPONENT(CameraRigFollow)

void CameraRigFollow::Follow() {
    eng::GameObject* body = target.get();
    // A body taken out of play leaves the rig where it last was.
    if (!body || !body->activeInHierarchy()) return;
    const eng::Transform& t = body->transform;
    // Only the yaw: the body stands upright, and the camera pitches on its own.
    const eng::Vec3 forward = t.forward();
    const float yaw = std::atan2(forward.x, forward.z) * eng::kRad2Deg;
    const eng::Quat turn = eng::Quat::Euler(0, yaw, 0);
    transform().SetPosition(t.position() + turn * offset);
    transform().SetRotation(turn);
}
