// The weapon table: every gun's and the grenade's model, pictures, price, damage, fire rate,
// spread, magazine, reload time and sound, one row per weapon in the weapon order, read once from
// assets/weapons.json. The one place the guns are defined: the weapons in play, the inventory,
// the briefing and the HUD take their numbers and pictures from here, and tools/ generate the
// models, the pictures and the scene objects of every row.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace plat {

struct WeaponStats {
    int number = 0;        // weapon number = weapon-order slot = place in the table (from 1)
    std::string name;      // "Pistol", "Sniper Rifle" ...
    std::string gunClass;  // pistol, smg, shotgun, rifle, sniper, lmg, grenade
    std::string model;     // the template Models/Guns/<model>
    eng::Sprite picture;   // the inventory's display and the briefing's picture
    eng::Sprite icon;      // the gun's tile in the inventory, the HUD's weapon image
    int price = 0;         // in the inventory, in cash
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
    // The table of the assets folder's weapons.json, read on first use (again when the assets
    // folder changes); a file that cannot be read or parsed leaves the table empty with a logged
    // error.
    static const WeaponTable& Get();
    // Parses a table; false with a reason for text that is not a weapon table.
    static bool Parse(const std::string& text, WeaponTable& out, std::string& error);

    const WeaponStats* Find(int number) const;
    // The grenade's number: its row is the last, after the guns (0: the table has none).
    int grenadeNumber() const;
    // How many guns come before the grenade: weapon numbers 1 to gunCount().
    int gunCount() const;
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
