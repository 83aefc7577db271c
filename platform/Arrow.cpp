/*
 * Fixes an arrow to the object it struck and records its state; both methods write both flags, so
 * neither leaves stuck and falling set together.
 */
#include "platform/Arrow.h"

#include "engine/gameobject.h"
#include "engine/physics.h"
#include "engine/registry.h"

namespace plat {

BRASTION_COMPONENT(Arrow)

void Arrow::StickTo(eng::GameObject& target, eng::Vec3 point, eng::Vec3 direction) {
    eng::Transform& t = transform();
    t.SetParent(&target.transform, true);
    t.SetPosition(point);
    if (direction.SqrLength() > 0) t.SetRotation(eng::Quat::LookRotation(direction));
    if (auto* rb = gameObject().GetComponent<eng::Rigidbody>()) {
        // Cleared while still dynamic, so the flight speed is not left on the held body.
        rb->SetVelocity({});
        rb->SetKinematic(true);
    }
    if (auto* box = gameObject().GetComponent<eng::BoxCollider>()) box->isTrigger = true;
    stuck = true;
    falling = false;
}

void Arrow::SetFalling() {
    stuck = false;
    falling = true;
}

}  // namespace plat
