// What the mission and the survival controller share: the scene's references they both hold
// (the environment, the camera, the player, the HUD root, the objective lists, the cover panel),
// the HUD's hide and show for the pause flow, and the fail that runs once per attempt.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/render.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "hud/PlaySession.h"

class SessionController : public eng::Component, public PlaySession {
public:
    // The level's or arena's environment, activated on the first frame.
    eng::Ref<eng::GameObject> Environment;
    // The gameplay camera; its aspect is forced to 16:9.
    eng::Ref<eng::Camera> Cam;
    // Cover panel shown while an advertisement may play; the HUD pause flow uses it too.
    eng::Ref<eng::GameObject> loadingPanel;

    BRASTION_FIELDS(SessionController, Environment, Cam, xx, yy, Player, PlayerSpawner, hudMenu,
                    agents, targetsToDestroy, hostages, rockets, loadingPanel, hudMenuWeaponImage)
    BRASTION_HANDLERS(SessionController, FailMenu, HideEveryThing, ShowEveryThing)

    // Removes the player and starts the fail sequence, at most once per attempt.
    void FailMenu() override;
    // The fail sequence (timed, scaled time).
    virtual eng::Sequence Fail() = 0;
    // Hides the HUD root / shows it again.
    void HideEveryThing() override;
    void ShowEveryThing() override;
    eng::GameObject* CoverPanel() const override { return loadingPanel.get(); }

    bool failStarted() const { return failStarted_; }

protected:
    // The first frame's steps both controllers take: the screen size `xx` x `yy` and the
    // camera's 16:9; the menu music at `volume` (`mode` names the play mode in the warning
    // without a sound registry); the environment on and the HUD root found.
    void FitScreen();
    static void SetMusicVolume(float volume, const char* mode);
    void ShowEnvironmentAndFindHud();
    // Finds the player body and arms the rig from the stored loadout.
    void ArmPlayer();
    // The HUD's weapon image, found when the controller is created.
    void FindWeaponImage();

    // Screen size requested on the first frame.
    int xx = 1280;
    int yy = 720;
    // The player body, deactivated when the attempt fails.
    eng::Ref<eng::GameObject> Player;
    eng::Ref<eng::GameObject> PlayerSpawner;
    eng::Ref<eng::GameObject> hudMenu;
    std::vector<eng::Ref<eng::GameObject>> agents;
    std::vector<eng::Ref<eng::GameObject>> targetsToDestroy;
    std::vector<eng::Ref<eng::GameObject>> hostages;
    std::vector<eng::Ref<eng::GameObject>> rockets;
    eng::Ref<eng::Image> hudMenuWeaponImage;

private:
    bool failStarted_ = false;
};
