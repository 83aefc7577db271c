/*
 * Draws a fill amount as a bar in the scene that turns with the camera and shrinks towards its
 * left end.
 */
#include "destructibles/TargetHealthBar.h"

#include <algorithm>

#include "engine/registry.h"
#include "engine/render.h"
#include "engine/ui.h"

BRASTION_COMPONENT(TargetHealthBar)

void TargetHealthBar::FirstFrame() {
    base_ = transform().localPosition;
}

void TargetHealthBar::LateFrame() {
    auto* image = gameObject().GetComponent<eng::Image>();
    auto* shape = gameObject().GetComponent<eng::Renderer>();
    if (!image || !shape) return;
    const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
    shape->size.x = width * fill;
    if (eng::Camera* cam = eng::Camera::main()) {
        eng::Vec3 look = cam->transform().forward();
        look.y = 0;
        // A camera looking straight up or down has no level direction, so the last rotation is
        // kept.
        if (look.SqrLength() > 1e-6f) transform().SetRotation(eng::Quat::LookRotation(look));
    }
    // The left end stays where it is.
    eng::Transform* parent = transform().parent();
    const eng::Vec3 centre = parent ? parent->TransformPoint(base_) : base_;
    // Uses the rotation set above. With width 2 and fill 0.25 the bar is 0.5 wide and moves 0.75
    // left, so its left end stays 1 from the centre.
    transform().SetPosition(centre - transform().right() * (width * (1 - fill) / 2));
}
