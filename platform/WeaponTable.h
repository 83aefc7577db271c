// The weapon table: every gun's and the grenade's damage, fire rate, spread, magazine, reload
// time and sound, one row per weapon number, read once from assets/weapons.json. The weapons in
// play and the inventory's stat bars both take their numbers from here.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace plat {

struct WeaponStats {
    int number = 0;        // weapon number = weapon-order slot (12: the grenade)
    std::string name;      // "Pistol", "Sniper Rifle" ...
    std::string gunClass;  // pistol, smg, shotgun, rifle, sniper, lmg, grenade
    float damage = 0;      // per pellet
    int pellets = 1;       // rays per shot
    float fireInterval = 0.2f;
    bool semiAuto = false;
    float spread = 0;      // cone half-angle in degrees, from the hip
    float aimSpread = 0;   // the same while aiming
    int magazine = 0;      // rounds loaded; 0: no magazine
    int reserve = 0;       // rounds carried besides the magazine at the start of a level
    float reloadTime = 0;  // seconds
    float range = 100;
    float zoom = 1;     // field of view factor while aiming
    std::string sound;  // the shot's clip

    // Damage a whole shot deals when every pellet hits.
    float ShotDamage() const { return damage * static_cast<float>(pellets); }
    // Shots per second.
    float FireRate() const { return fireInterval > 0 ? 1 / fireInterval : 0; }
};

class WeaponTable {
public:
    // The table of assets/weapons.json, loaded on first use; a file that cannot be read or
    // parsed leaves the table empty with a logged error.
    static const WeaponTable& Get();
    // Parses a table; false with a reason for text that is not a weapon table.
    static bool Parse(const std::string& text, WeaponTable& out, std::string& error);

    const WeaponStats* Find(int number) const;
    const WeaponStats* Find(const std::string& name) const;
    const std::vector<WeaponStats>& rows() const { return rows_; }

    // The inventory's four stat bars for weapon `number`, 0 to 1: damage per shot, fire rate,
    // magazine size and reload time, each over the largest among the guns. False when the
    // table has no such gun.
    bool StatBars(int number, std::array<float, 4>& bars) const;

private:
    std::vector<WeaponStats> rows_;
};

}  // namespace plat
