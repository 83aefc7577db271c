// The weapon part shared by the three briefing panels: the stored primary and secondary weapon
// numbers, and their pictures and names from the selection menu's lists.
#pragma once

#include "engine/ui.h"

class BriefingWeapons {
public:
    // Reads "PrimaryWeaponIndex" and "SecondaryWeaponIndex" into the two values as read; a key
    // that reads -1 (no weapon chosen) is stored as weapon number 11.
    static void Normalise(int& primaryWeapon, int& secondaryWeapon);
    // Shows the loadout the player will carry (the stored choices read again, as far as the
    // player owns them: Loadout) on the images and texts; no second gun shows "None".
    static void Show(eng::Image* primaryImage, eng::Image* secondaryImage,
                     eng::Text* primaryWeaponText, eng::Text* secondaryWeaponText);
};
