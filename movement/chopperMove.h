// Flies its object in a straight line towards a target object at a constant speed, and stays with
// the target once there.
#pragma once

#include "engine/component.h"

class chopperMove : public eng::Component {
public:
    eng::Ref<eng::GameObject> MoveTowards;
    float moveSpeed = 0;  // units per second

    void Frame() override;
    BRASTION_FIELDS(chopperMove, MoveTowards, moveSpeed)
};
