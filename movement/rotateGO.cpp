/*
 * Turns the object from two inputs: Frame polls the first touch, and PointerDrag reads the mouse
 * axes when a drag event arrives.
 */
#include "movement/rotateGO.h"

#include "engine/application.h"
#include "engine/input.h"
#include "engine/registry.h"

BRASTION_COMPONENT(rotateGO)

namespace {
constexpr float kDegPerRad = 0.017453292f;  // as the drag turn is specified: very small turns
}

void rotateGO::FirstFrame() {
    const float w = static_cast<float>(eng::Screen::width());
    const float h = static_cast<float>(eng::Screen::height());
    // Centred margins: a 1000 by 500 screen gives x from 175 to 825 and y from 100 to 400.
    rect = {0.175f * w, 0.2f * h, 0.65f * w, 0.6f * h};
}

void rotateGO::Frame() {
    if (eng::Input::touchCount() < 1) return;
    const eng::Touch t = eng::Input::GetTouch(0);
    if (t.phase != eng::TouchPhase::Moved || !rect.Contains(t.position)) return;
    // A move of 20 pixels to the right turns by -10 degrees at speed 0.5.
    transform().Rotate({0, -(t.deltaPosition.x * rotSpeed), 0});
}

void rotateGO::PointerDrag(const eng::PointerEvent&) {
    const float mx = eng::Input::GetAxis("Mouse X"), my = eng::Input::GetAxis("Mouse Y");
    transform().Rotate({my * rotSpeed * kDegPerRad, 0, 0});
    transform().Rotate({0, -(mx * rotSpeed * kDegPerRad), 0});
}
