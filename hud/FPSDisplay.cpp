#include "hud/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/application.h"
#include "engine/gui.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui.h"

BRASTION_COMPONENT(FPSDisplay)

namespace {
constexpr float kSmoothing = 0.1f;
const eng::Color kTextColour{0, 0, 0.5f, 1};
}  // namespace

void FPSDisplay::Frame() {
    deltaTime += (eng::Time::unscaledDeltaTime() - deltaTime) * kSmoothing;
}

std::string FPSDisplay::Format(float dt) {
    // Halves round away from zero, as the readout's number pattern does.
    const double ms = std::round(static_cast<double>(dt) * 1000 * 10) / 10;
    char buf[64];
    if (!(dt > 0) || !std::isfinite(dt)) {
        // Nothing measured yet: no rate to show rather than an infinite one.
        std::snprintf(buf, sizeof buf, "%.1f ms (-- fps)", std::isfinite(ms) ? ms : 0.0);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms, std::round(1.0 / dt));
    }
    return buf;
}

void FPSDisplay::DrawGui(eng::Gui& gui) {
    if (eng::Application::steady()) return;
    const int w = eng::Screen::width(), h = eng::Screen::height();
    const int s = (h * 2) / 100;
    // The screen's own top left corner, beyond the reference screen on a wider or taller one.
    const eng::Vec2 m = eng::UiScreen::margin();
    gui.Label({-m.x, -m.y, static_cast<float>(w) + 2 * m.x, static_cast<float>(s)},
              Format(deltaTime), s, kTextColour);
}
