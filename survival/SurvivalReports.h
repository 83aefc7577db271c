// The survival halves of the platform's reports, for `Constants.sceneToLoad` 2: an enemy death
// counts down the wave sequencer's wave, the player's death ends the run, and a weapon switch
// updates the HUD weapon icon of the survival controller (the first object tagged
// "GameManagerSurvival"). They are registered into the platform's hooks, beside the mission's,
// under a key of their own when the runtime starts. What the reports do in every mode (the
// enemy's gun drop) is the mission's report.
#pragma once

namespace eng {
class GameObject;
}

class SurvivalReports {
public:
    // Fills the platform's hooks; setting them again replaces the same reports.
    static void Register();

    // The enemy AI kit has killed `enemy` and sent it "OnAIDeath".
    static void EnemyDeath(eng::GameObject& enemy);
    // The player body died.
    static void PlayerDeath();
    // The weapon set selected the weapon at `index` of its weapon order.
    static void WeaponSwitch(int index);
};
