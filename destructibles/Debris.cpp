/*
 * Each physics step ages the piece and times its slowness until sleep, enough slow time or the age
 * limit calls Settle, after which steps do nothing.
 */
#include "destructibles/Debris.h"

#include "engine/physics.h"
#include "engine/registry.h"
#include "engine/time.h"

BRASTION_COMPONENT(Debris)

void Debris::PhysicsStep() {
    if (settled_) return;
    auto* body = gameObject().GetComponent<eng::Rigidbody>();
    if (!body) {
        Settle();
        return;
    }
    const float dt = eng::Time::fixedDeltaTime();
    age_ += dt;
    // One step at or above restSpeed starts the count again, so a brief pause mid-bounce does not
    // settle it.
    slowFor_ = body->velocity().Length() < restSpeed ? slowFor_ + dt : 0;
    if (body->isSleeping() || slowFor_ >= restSeconds || age_ >= maxSeconds) Settle();
}

void Debris::Settle() {
    settled_ = true;
    if (auto* body = gameObject().GetComponent<eng::Rigidbody>()) {
        body->SetVelocity({});
        body->SetKinematic(true);
    }
    for (eng::Collider* c : gameObject().GetComponentsInChildren<eng::Collider>(true))
        c->SetEnabled(false);
}
