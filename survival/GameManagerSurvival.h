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
#include "hud/PlaySession.h"

class GameManagerSurvival : public eng::Component, public PlaySession {
public:
    // The running controller, set on its first frame.
    static inline eng::Ref<GameManagerSurvival> Instance;

    // The survival environment, activated on the first frame.
    eng::Ref<eng::GameObject> Environment;
    // The gameplay camera; its aspect is forced to 16:9.
    eng::Ref<eng::Camera> Cam;

private:
    // Screen size requested on the first frame.
    int xx = 1280;
    int yy = 720;
    // The player body, deactivated at the end of the run.
    eng::Ref<eng::GameObject> Player;
    // Not used in survival: the player starts where the scene puts the rig.
    eng::Ref<eng::GameObject> PlayerSpawner;
    eng::Ref<eng::GameObject> hudMenu;
    std::vector<eng::Ref<eng::GameObject>> agents;
    std::vector<eng::Ref<eng::GameObject>> targetsToDestroy;
    std::vector<eng::Ref<eng::GameObject>> hostages;
    // Not used in survival: no targets are spawned.
    std::vector<eng::Ref<eng::GameObject>> rockets;
    eng::Ref<eng::Image> hudMenuWeaponImage;

public:
    // The player rig, activated when the controller is created.
    eng::Ref<eng::GameObject> playerObj;
    // Cover panel of the fail sequence; the HUD pause flow shows it too.
    eng::Ref<eng::GameObject> loadingPanel;

    BRASTION_FIELDS(GameManagerSurvival, Environment, Cam, xx, yy, Player, PlayerSpawner, hudMenu,
                    agents, targetsToDestroy, hostages, rockets, hudMenuWeaponImage, playerObj,
                    loadingPanel)
    BRASTION_HANDLERS(GameManagerSurvival, UpdateGunStatus, FailMenu, HideEveryThing,
                      ShowEveryThing)
    void Created() override;
    void Enabled() override;
    void FirstFrame() override;

    // Shows the icon of `Constants.currentWeapon` on the HUD weapon image.
    void UpdateGunStatus();
    // Removes the player and begins the fail sequence, once per run.
    void FailMenu() override;
    // The fail sequence (timed, scaled time).
    eng::Sequence Fail();
    // Hides the HUD root / shows it again.
    void HideEveryThing() override;
    void ShowEveryThing() override;
    eng::GameObject* CoverPanel() const override { return loadingPanel.get(); }

    bool failStarted() const { return failStarted_; }

    // The controller on the first object tagged "GameManagerSurvival", which is how the
    // platform's reports reach it; nullptr when there is none.
    static GameManagerSurvival* Tagged();

private:
    // Tells on the fail screen `screen` the wave the run reached.
    static void ShowHowFarTheRunGot(eng::GameObject* screen);

    bool armed_ = false;
    bool failStarted_ = false;
};
