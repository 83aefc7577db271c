#include "movement/Spinner.h"

#include <cmath>

#include "engine/input.h"
#include "engine/registry.h"

BRASTION_COMPONENT(Spinner)

namespace {
constexpr float kCoast = 0.5f;       // the slow spin it settles near, degrees per frame
constexpr float kCoastEase = 0.05f;  // change of the step per frame while coasting
}  // namespace

void Spinner::Frame() {
    const float m = eng::Input::GetAxis("Mouse X");
    if (eng::Input::GetMouseButtonDown(0)) {
        f_difX = 0;
        return;
    }
    if (eng::Input::GetMouseButton(0)) {
        f_difX = std::fabs(f_lastX - m);
        if (f_lastX < m) {
            i_direction = -1;
            transform().Rotate({0, -f_difX, 0});
        }
        if (f_lastX > m) {
            i_direction = 1;
            transform().Rotate({0, f_difX, 0});
        }
        f_lastX = -m;
        return;
    }
    if (f_difX > kCoast) f_difX -= kCoastEase;
    if (f_difX < kCoast) f_difX += kCoastEase;
    transform().Rotate({0, f_difX * static_cast<float>(i_direction), 0});
}
