// The HUD's readout of the weapon in hand beside its icon: the weapon's name, its rounds ("12 /
// 48": magazine and reserve, "RELOADING" while it reloads, red when the magazine is empty), and
// "ENEMY DOWN" for a moment after a kill by the player.
#pragma once

#include "engine/component.h"
#include "engine/ui.h"

class WeaponReadout : public eng::Component {
public:
    eng::Ref<eng::Text> weaponNameText;
    eng::Ref<eng::Text> ammoText;
    eng::Ref<eng::Text> killText;
    // Seconds the kill confirmation shows.
    float killSeconds = 1.2f;

    void LateFrame() override;

    BRASTION_FIELDS(WeaponReadout, weaponNameText, ammoText, killText, killSeconds)
};
