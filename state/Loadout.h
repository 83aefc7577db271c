// The guns the player takes into play: the stored primary and secondary choices, as far as the
// player owns them. The briefings show this loadout and the gameplay controllers arm it, so what
// a briefing names is what the player carries.
#pragma once

class Loadout {
public:
    // Weapon number n (1 to 11) is owned: the first gun is everyone's, the others once bought
    // ("PlayerLock" + n - 1). Any other number names no gun.
    static bool Owns(int weaponNumber);
    // The gun in hand when play starts: the stored primary when the player owns it, else the
    // first gun.
    static int PrimaryInPlay();
    // The second gun carried: the stored secondary when the player owns it, else 0 (none).
    static int SecondaryInPlay();
};
