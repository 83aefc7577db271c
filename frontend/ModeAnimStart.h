// Restarts the mode-selection menu's animation from its initial state whenever this object is
// enabled.
#pragma once

#include "engine/component.h"
#include "engine/render.h"

class ModeAnimStart : public eng::Component {
public:
    void Enabled() override;

private:
    eng::Ref<eng::Animator> anim;
};
