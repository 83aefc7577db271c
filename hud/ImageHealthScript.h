// The HUD's health bar: the fill of the image on its own object follows the player's health,
// which the shooter framework's player body writes into `healthScriptRef` when it starts and
// whenever its hit points change.
#pragma once

#include "engine/component.h"
#include "engine/ui.h"

class ImageHealthScript : public eng::Component {
public:
    float healthScriptRef = 0;  // the scene gives the full health

    BRASTION_FIELDS(ImageHealthScript, healthScriptRef)

    void FirstFrame() override;
    void Frame() override;

    float fullHealth() const { return startingHealth; }

private:
    float oldHealth = -555;  // matches no real health, so the first frame always applies
    float startingHealth = 0;
    eng::Ref<eng::Image> fillBar;
};
