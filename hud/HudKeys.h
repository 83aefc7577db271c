// The keys a desktop player reaches for in play, as presses of the HUD's own buttons: "Grenade"
// (G) the use-grenade button, "Medikit" (H) the use-medikit button, "Pause" (P) or the back key
// (Escape) the pause button. It sits on the HUD root, so the keys rest while the HUD is hidden;
// they also rest while play is stopped, when a shop or the other-options panel covers the HUD.
#pragma once

#include "engine/component.h"
#include "engine/ui.h"

class HudKeys : public eng::Component {
public:
    eng::Ref<eng::Button> grenadeButton;
    eng::Ref<eng::Button> medikitButton;
    eng::Ref<eng::Button> pauseButton;

    void Frame() override;

    BRASTION_FIELDS(HudKeys, grenadeButton, medikitButton, pauseButton)
};
