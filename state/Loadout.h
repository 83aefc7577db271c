// Which guns the player owns, for arming the player when play starts: a stored choice of a gun
// not bought is not handed out.
#pragma once

class Loadout {
public:
    // Weapon number n (a gun of the weapon table) is owned: the first gun is everyone's, the
    // others once bought ("PlayerLock" + n - 1). Any other number names no gun.
    static bool Owns(int weaponNumber);
};
