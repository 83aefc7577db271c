/*
 * Scales both rates by the frame time and turns before moving, so a move along the object's own
 * axes follows the heading just turned to.
 */
#include "movement/Rotate_Move.h"

#include "engine/registry.h"
#include "engine/time.h"

BRASTION_COMPONENT(Rotate_Move)

void Rotate_Move::Frame() {
    const float dt = eng::Time::deltaTime();
    eng::Transform& t = transform();
    const eng::Vec3 turn{TurnX * dt, TurnY * dt, TurnZ * dt};
    const eng::Vec3 move{MoveX * dt, MoveY * dt, MoveZ * dt};
    if (World) {
        t.SetRotation(eng::Quat::Euler(turn) * t.rotation());
        t.Translate(move);
    } else {
        t.Rotate(turn);
        t.Translate(t.TransformDirection(move));
    }
}
