// Entry of the menu scene: starts the menu music and opens the main menu, or the mode selection
// when the session asked to go straight back to it.
#pragma once

#include "engine/component.h"

class StartGame : public eng::Component {
public:
    void FirstFrame() override;
};
