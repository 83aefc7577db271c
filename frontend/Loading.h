// The loading screen ("Menus/Loading"): loads the scene of the running play mode by its index,
// directly. It stays on screen until the scene changes.
#pragma once

#include "engine/component.h"

class Loading : public eng::Component {
public:
    void FirstFrame() override;
};
