// Turns a showcase model under a one-finger drag inside the middle of the screen, and a little
// under a pointer drag on the model itself.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

class rotateGO : public eng::Component {
public:
    void FirstFrame() override;
    void Frame() override;
    void PointerDrag(const eng::PointerEvent&) override;

    // The region, in screen pixels (origin top left), where touch drags count.
    struct ScreenRect {
        float x = 0, y = 0, width = 0, height = 0;
        bool Contains(eng::Vec2 p) const {
            return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
        }
    };
    const ScreenRect& region() const { return rect; }

private:
    float rotSpeed = 0.5f;
    ScreenRect rect;
};
