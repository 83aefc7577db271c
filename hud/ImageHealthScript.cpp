#include "hud/ImageHealthScript.h"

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
        }
    }
    oldHealth = healthScriptRef;
}
