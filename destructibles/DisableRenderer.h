// Hides its object's renderer when the object first runs.
#pragma once

#include "engine/component.h"

class DisableRenderer : public eng::Component {
public:
    void FirstFrame() override;
};
