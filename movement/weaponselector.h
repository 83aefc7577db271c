// Hides the weapons while the player's hands are busy (on a ladder): while `hideweapons` is set
// the weapon root is put away, so the gun in hand is not shown, does not fire and cannot be
// switched; clearing it brings the weapons back, unless something else put them away meanwhile
// (the player's death).
#pragma once

#include "engine/component.h"

class weaponselector : public eng::Component {
public:
    bool hideweapons = false;
    // The weapon root ("FPS Weapons").
    eng::Ref<eng::GameObject> weapons;

    BRASTION_FIELDS(weaponselector, hideweapons, weapons)
    void LateFrame() override;

    bool weaponsHidden() const { return hidden_; }

private:
    bool hidden_ = false;  // this component put the weapons away
};
