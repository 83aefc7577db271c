// Where the 1280 x 720 reference screen of the UI lands in a window of any size: one uniform
// scale, centred, so that text and widgets keep their proportions.
#pragma once

#include "engine/math.h"
#include "engine/ui_layout.h"

namespace eng::desktop {

struct UiScale {
    float scale = 1, offsetX = 0, offsetY = 0;

    static UiScale ForWindow(float width, float height);
    Vec2 ToWindow(Vec2 referencePoint) const {
        return {offsetX + referencePoint.x * scale, offsetY + referencePoint.y * scale};
    }
    Vec2 ToReference(Vec2 windowPoint) const {
        return {(windowPoint.x - offsetX) / scale, (windowPoint.y - offsetY) / scale};
    }
    ScreenRect ToWindow(ScreenRect r) const {
        Vec2 p = ToWindow(Vec2{r.x, r.y});
        return {p.x, p.y, r.width * scale, r.height * scale};
    }
};

}  // namespace eng::desktop
