/*
 * Works out, for each step the player's body spends in the trigger, the point of the ladder's line
 * at that body's height, and hands it to the body's playercontroller. The climbing direction and
 * the rotation are taken once in FirstFrame, while the markers' positions are read anew in
 * TriggerStay.
 */
#include "movement/LadderFps.h"

#include <cmath>

#include "engine/physics.h"
#include "engine/registry.h"
#include "movement/playercontroller.h"
#include "platform/Tags.h"

BRASTION_COMPONENT(LadderFps)

namespace {
// The player's controller on the object of a collider tagged "Player", or nullptr.
playercontroller* PlayerOf(eng::Collider& other) {
    if (!other.gameObject().CompareTag(plat::tags::kPlayer)) return nullptr;
    return other.gameObject().GetComponent<playercontroller>();
}
}  // namespace

void LadderFps::FirstFrame() {
    myrotation = transform().rotation();
    eng::GameObject* top = ladderTop.get();
    eng::GameObject* bottom = ladderBottom.get();
    if (top && bottom)
        direction = (top->transform.position() - bottom->transform.position()).Normalized();
}

void LadderFps::TriggerStay(eng::Collider& other) {
    if (!other.gameObject().CompareTag(plat::tags::kPlayer)) return;
    eng::GameObject* top = ladderTop.get();
    eng::GameObject* bottom = ladderBottom.get();
    if (!top || !bottom) return;
    const eng::Vec3 b = bottom->transform.position();
    const eng::Vec3 t = top->transform.position();
    ControllerY = other.transform().position().y;
    delta = t - b;
    lengthDiagonal = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    if (lengthDiagonal != 0) {
        // The share of the height climbed is also the share of the way across: with the foot at
        // height 0, the head at 4 and the body at 1, f is 0.25. The two heights must differ, as
        // their difference is the divisor.
        lengthB = lengthDiagonal * (ControllerY - b.y) / (t.y - b.y);
        const float f = lengthB / lengthDiagonal;
        wantedZ = b.z + (t.z - b.z) * f;
        wantedX = b.x + (t.x - b.x) * f;
    } else {
        // An upright ladder has no horizontal run to divide by, so the foot's x and z serve at
        // every height.
        wantedZ = b.z;
        wantedX = b.x;
    }
    wantedLadderposition = {wantedX, ControllerY, wantedZ};
    playercontroller* player = other.gameObject().GetComponent<playercontroller>();
    if (!player) return;
    player->climbdirection = direction;
    player->climbladder = true;
    player->ladderposition = wantedLadderposition;
    player->ladderforward = -transform().forward();
    player->ladderRotation = myrotation;
}

void LadderFps::TriggerExit(eng::Collider& other) {
    if (playercontroller* player = PlayerOf(other)) player->climbladder = false;
}
