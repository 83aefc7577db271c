#include "hud/HudKeys.h"

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/time.h"

BRASTION_COMPONENT(HudKeys)

namespace {
// A button that is hidden (the use button of a pair with none left) does not click.
void Press(const eng::Ref<eng::Button>& button) {
    if (eng::Button* b = button.get()) b->Click();
}
}  // namespace

void HudKeys::Frame() {
    if (eng::Time::timeScale() <= 0) return;
    if (eng::Input::GetButtonDown("Grenade")) Press(grenadeButton);
    if (eng::Input::GetButtonDown("Medikit")) Press(medikitButton);
    if (eng::Input::GetButtonDown("Pause") || eng::Input::BackKeyDown()) Press(pauseButton);
}
