// The game's side of the platform's event handling in a mission: what an enemy death, a hostage
// rescue, an intel pickup, the player's death and a weapon switch change in the session record,
// and how they reach the mission controller (the first object tagged "GameManager"). They are
// registered into the platform's hooks when the runtime starts.
//
// Mission mode is `Constants.sceneToLoad` 1. The survival halves of these reports
// (`sceneToLoad` 2: the wave check, the survival fail and icon) belong to the survival
// controller, which registers them into the same hooks under a key of its own. What these
// reports do in every mode (the weapon in hand, the hostage counts, the enemy's gun drop) stays
// here.
#pragma once

namespace eng {
class GameObject;
}

class MissionReports {
public:
    // Fills the platform's hooks; setting them again replaces the same reports.
    static void Register();

    // The enemy AI kit has killed `enemy` and sent it "OnAIDeath".
    static void EnemyDeath(eng::GameObject& enemy);
    // A rescue trigger fired for `hostage`. Counts in every mode.
    static void HostageRescue(eng::GameObject& hostage);
    // The player picked up the intel item `item`.
    static void IntelPickup(eng::GameObject& item);
    // The player body died.
    static void PlayerDeath();
    // The weapon set selected the weapon at `index` of its weapon order.
    static void WeaponSwitch(int index);

    // The number of enemies a hostage rescue takes off `Constants.enemiesLeft`: a rescue counts
    // as clearing the level's enemies unless more than this many are left.
    static constexpr int kEnemiesPerRescue = 102;
};
