// The HUD's health bar: the fill of the image on its own object follows the player's health,
// which the shooter framework's player body writes into `healthScriptRef` when it starts and
// whenever its hit points change. The bar's colour follows the health too: green when full,
// amber at half, red when low.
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
    // The bar's colour at a fill of `fraction` (0 to 1).
    static eng::Color ColourAt(float fraction);

private:
    float oldHealth = -555;  // matches no real health, so the first frame always applies
    float startingHealth = 0;
    eng::Ref<eng::Image> fillBar;
};
