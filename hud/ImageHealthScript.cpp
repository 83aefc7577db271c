#include "hud/ImageHealthScript.h"

#include <algorithm>

#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "platform/hooks.h"

BRASTION_COMPONENT(ImageHealthScript)

namespace {
// The player body's hit points reach every health bar in the scene.
[[maybe_unused]] const bool registered = eng::Runtime::AddStartHook([] {
    plat::Hooks().playerHitPoints.Set("health-bar", [](float hitPoints) {
        for (ImageHealthScript* bar : eng::World::Get().FindObjectsOfType<ImageHealthScript>(true))
            bar->healthScriptRef = hitPoints;
    });
});
}  // namespace

eng::Color ImageHealthScript::ColourAt(float fraction) {
    constexpr eng::Color kLow{0.85f, 0.15f, 0.1f, 1}, kHalf{0.95f, 0.7f, 0.1f, 1},
        kFull{0.25f, 0.75f, 0.2f, 1};
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    auto mix = [](const eng::Color& a, const eng::Color& b, float t) {
        return eng::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
    };
    // Red up to a quarter, to amber at half, to green when full.
    if (f <= 0.25f) return kLow;
    if (f <= 0.5f) return mix(kLow, kHalf, (f - 0.25f) / 0.25f);
    return mix(kHalf, kFull, (f - 0.5f) / 0.5f);
}

void ImageHealthScript::FirstFrame() {
    fillBar = gameObject().GetComponent<eng::Image>();
    startingHealth = healthScriptRef;
}

void ImageHealthScript::Frame() {
    if (healthScriptRef != oldHealth) {
        if (eng::Image* bar = fillBar.get()) {
            // A full health of 0 or less gives no proportion: the bar shows full while there is
            // health and empty once there is none, never a division by zero.
            bar->fillAmount = startingHealth > 0 ? healthScriptRef / startingHealth
                                                 : (healthScriptRef > 0 ? 1.0f : 0.0f);
            bar->color = ColourAt(bar->fillAmount);
        }
    }
    oldHealth = healthScriptRef;
}
