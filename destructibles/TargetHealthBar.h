// Shows a mission target's health bar in the world: a flat bar over the target whose length follows
// the fill amount of the Image on the same object (the target's `healthBar`), turned each frame to
// face the main camera. The bar shrinks from its right end and is empty at a fill of 0 or less.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

class TargetHealthBar : public eng::Component {
public:
    // Length of the full bar in world units.
    float width = 2;

    BRASTION_FIELDS(TargetHealthBar, width)
    void FirstFrame() override;
    void LateFrame() override;

private:
    eng::Vec3 base_;  // the bar's centre when full, in its parent's space
};
