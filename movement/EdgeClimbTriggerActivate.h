// Switches on another box collider (a ledge to stand on, say) when anything enters its own
// trigger volume. It never switches it off again.
#pragma once

#include "engine/component.h"
#include "engine/physics.h"

class EdgeClimbTriggerActivate : public eng::Component {
public:
    eng::Ref<eng::BoxCollider> triggerToActivate;

    BRASTION_FIELDS(EdgeClimbTriggerActivate, triggerToActivate)
    void TriggerEnter(eng::Collider& other) override;
};
