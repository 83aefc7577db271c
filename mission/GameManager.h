// Runs one attempt at a mission level in the mission scene: builds the chosen level, spawns the
// mission targets, places and arms the player, counts the objectives into the session record,
// presets the ones the chapter does not require, and ends the attempt with the clear or the fail
// sequence. It also keeps the HUD weapon icon in step with the weapon in hand and hides and shows
// the HUD for the pause flow.
#pragma once

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/render.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "hud/PlaySession.h"
#include "state/MissionTables.h"

class GameManager : public eng::Component, public PlaySession {
public:
    // The running controller, set on its first frame.
    static inline eng::Ref<GameManager> Instance;

    // The mission environment, activated on the first frame.
    eng::Ref<eng::GameObject> Environment;
    // The gameplay camera; its aspect is forced to 16:9.
    eng::Ref<eng::Camera> Cam;

private:
    // Screen size requested on the first frame.
    int xx = 1280;
    int yy = 720;

public:
    // The 20 level templates: entry n - 1 is level n.
    std::vector<eng::TemplateRef> Levels;
    // Mission target templates by spawner tag: "RocketSpawner", "25mmSpawner", "RadarSpawner",
    // "TruckSpawner".
    std::vector<eng::TemplateRef> explodeables;

private:
    eng::Ref<eng::GameObject> Player;

public:
    // The player rig that is moved to the spawn point.
    eng::Ref<eng::GameObject> PlayerObj;

private:
    eng::Ref<eng::GameObject> PlayerSpawner;
    eng::Ref<eng::GameObject> hudMenu;
    std::vector<eng::Ref<eng::GameObject>> agents;
    std::vector<eng::Ref<eng::GameObject>> targetsToDestroy;
    std::vector<eng::Ref<eng::GameObject>> hostages;
    std::vector<eng::Ref<eng::GameObject>> rockets;

public:
    // Cover panel shown while an advertisement may play; the HUD pause flow uses it too.
    eng::Ref<eng::GameObject> loadingPanel;

private:
    eng::Ref<eng::Image> hudMenuWeaponImage;

public:
    // The spawner tags, in the order of `explodeables`.
    static constexpr auto& kSpawnerTags = missions::kSpawnerTags;

    BRASTION_FIELDS(GameManager, Environment, Cam, xx, yy, Levels, explodeables, Player, PlayerObj,
                    PlayerSpawner, hudMenu, agents, targetsToDestroy, hostages, rockets,
                    loadingPanel, hudMenuWeaponImage)
    BRASTION_HANDLERS(GameManager, UpdateStatus, UpdateGunStatus, FailMenu, HideEveryThing,
                      ShowEveryThing)
    void Created() override;
    void Enabled() override;
    void FirstFrame() override;

    // Starts the clear sequence when all four objective flags are set, at most once per attempt.
    void UpdateStatus();
    // Shows the icon of `Constants.currentWeapon` on the HUD weapon image.
    void UpdateGunStatus();
    // The clear sequence (timed, scaled time).
    eng::Sequence Clear();
    // Removes the player and starts the fail sequence, at most once per attempt.
    void FailMenu() override;
    // The fail sequence (timed, scaled time).
    eng::Sequence Fail();
    // Hides the HUD root / shows it again.
    void HideEveryThing() override;
    void ShowEveryThing() override;
    eng::GameObject* CoverPanel() const override { return loadingPanel.get(); }

    bool clearStarted() const { return clearStarted_; }
    bool failStarted() const { return failStarted_; }

    // The controller on the first object tagged "GameManager", which is how the platform's
    // reports reach it; nullptr when there is none.
    static GameManager* Tagged();

private:
    void BuildLevel();
    void PlaceAndArmPlayer();
    void ShowWeaponIcon();
    void ApplyChapterPresets();
    void ShowAdUnderCover();

    bool setUp_ = false;
    bool clearStarted_ = false;
    bool failStarted_ = false;
};
