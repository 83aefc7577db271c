// Spins its object about its up axis with the pointer's horizontal movement while the button is
// held, and keeps it coasting slowly in the last direction once released.
#pragma once

#include "engine/component.h"

class Spinner : public eng::Component {
public:
    void Frame() override;

    float step() const { return f_difX; }
    int direction() const { return i_direction; }

private:
    float f_lastX = 0;
    float f_difX = 0.5f;
    int i_direction = 1;
};
