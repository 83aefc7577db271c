/*
 * Fits the reference screen into a window and turns a RectTransform, measured y up from the screen
 * centre, into a top-left, y-down rectangle.
 */
#include "engine/desktop/ui_layout.h"

#include <algorithm>

#include "engine/ui.h"

namespace eng::desktop {

UiScale UiScale::ForWindow(float width, float height) {
    UiScale u;
    // The lower bound keeps ToReference from dividing by zero in a window without area.
    u.scale = std::max(std::min(width / kReferenceWidth, height / kReferenceHeight), 1e-3f);
    u.offsetX = (width - kReferenceWidth * u.scale) / 2;
    u.offsetY = (height - kReferenceHeight * u.scale) / 2;
    return u;
}

ScreenRect ReferenceRect(const RectTransform& rt) {
    Vec2 c = rt.ScreenCentre();
    float cx = kReferenceWidth / 2 + c.x, cy = kReferenceHeight / 2 - c.y;
    const Vec2 size = rt.Size();
    return {cx - size.x / 2, cy - size.y / 2, size.x, size.y};
}

}  // namespace eng::desktop
