/*
 * Enables the linked box collider whatever enters the trigger; an unset link is ignored.
 */
#include "movement/EdgeClimbTriggerActivate.h"

#include "engine/registry.h"

BRASTION_COMPONENT(EdgeClimbTriggerActivate)

void EdgeClimbTriggerActivate::TriggerEnter(eng::Collider&) {
    if (eng::BoxCollider* c = triggerToActivate.get()) c->SetEnabled(true);
}
