/*
 * Fits the reference screen by the window's tighter side and halves the space left over between
 * both edges.
 */
#include "engine/desktop/ui_scale.h"

#include <algorithm>

namespace eng::desktop {

UiScale UiScale::ForWindow(float width, float height) {
    UiScale u;
    // The floor keeps ToReference from dividing by zero.
    u.scale = std::max(std::min(width / kReferenceWidth, height / kReferenceHeight), 1e-3f);
    u.offsetX = (width - kReferenceWidth * u.scale) / 2;
    u.offsetY = (height - kReferenceHeight * u.scale) / 2;
    return u;
}

}  // namespace eng::desktop
