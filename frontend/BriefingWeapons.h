// The weapon part shared by the three briefing panels: the stored primary and secondary weapon
// numbers, and their pictures and names from the selection menu's lists.
#pragma once

#include "engine/ui.h"

class BriefingWeapons {
public:
    // Reads "PrimaryWeaponIndex" and "SecondaryWeaponIndex" into the two values as read; a key
    // that reads -1 (no weapon chosen) is stored as the last gun's weapon number.
    static void Normalise(int& primaryWeapon, int& secondaryWeapon);
    // Shows the stored primary and secondary weapons (read again from the store) on the images
    // and texts. An unknown weapon number shows no picture and no name.
    static void Show(eng::Image* primaryImage, eng::Image* secondaryImage,
                     eng::Text* primaryWeaponText, eng::Text* secondaryWeaponText);
};
