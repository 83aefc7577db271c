// Turns and moves its object at constant rates (degrees and units per second), about and along
// the world's axes or the object's own.
#pragma once

#include "engine/component.h"

class Rotate_Move : public eng::Component {
public:
    float TurnX = 0, TurnY = 0, TurnZ = 0;
    float MoveX = 0, MoveY = 0, MoveZ = 0;
    bool World = false;

    void Frame() override;
    BRASTION_FIELDS(Rotate_Move, TurnX, TurnY, TurnZ, MoveX, MoveY, MoveZ, World)
};
