#include "movement/EdgeClimbTriggerActivate.h"

#include "engine/registry.h"

BRASTION_COMPONENT(EdgeClimbTriggerActivate)

void EdgeClimbTriggerActivate::Fields(eng::FieldMap& f) {
    f("triggerToActivate", triggerToActivate);
}

void EdgeClimbTriggerActivate::TriggerEnter(eng::Collider&) {
    if (eng::BoxCollider* c = triggerToActivate.get()) c->SetEnabled(true);
}
