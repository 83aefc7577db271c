// Runs one survival run in the survival scene: arms the player from the stored loadout, sets up
// the screen, the music volume and the HUD weapon icon, resets the objective counters of the
// session record, and ends the run when the player dies: the player is removed, the HUD hidden
// and the fail screen opened behind a short cover panel. The enemies come from the wave
// sequencer in the same scene; a run has no clear condition.
//
// It also offers the HUD hide and show operations and the cover panel that the HUD's pause flow
// and the pause menu use in survival.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/render.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "mission/SessionController.h"

class GameManagerSurvival : public SessionController {
public:
    // The running controller, set on its first frame.
    static inline eng::Ref<GameManagerSurvival> Instance;

    // The player rig, activated when the controller is created.
    eng::Ref<eng::GameObject> playerObj;

    // Of the shared fields, the player spawner is not used in survival (the player starts where
    // the scene puts the rig), nor the targets (none are spawned).
    BRASTION_DERIVED_FIELDS(GameManagerSurvival, SessionController, playerObj)
    BRASTION_DERIVED_HANDLERS(GameManagerSurvival, SessionController, UpdateGunStatus)
    void Created() override;
    void Enabled() override;
    void FirstFrame() override;

    // Shows the icon of `Constants.currentWeapon` on the HUD weapon image.
    void UpdateGunStatus();
    // The fail sequence (timed, scaled time).
    eng::Sequence Fail() override;

    // The controller on the first object tagged "GameManagerSurvival", which is how the
    // platform's reports reach it; nullptr when there is none.
    static GameManagerSurvival* Tagged();

private:
    // Tells on the fail screen `screen` the wave the run reached.
    static void ShowHowFarTheRunGot(eng::GameObject* screen);

    bool armed_ = false;
};
