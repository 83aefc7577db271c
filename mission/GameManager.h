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
#include "mission/SessionController.h"
#include "state/MissionTables.h"

class GameManager : public SessionController {
public:
    // The running controller, set on its first frame.
    static inline eng::Ref<GameManager> Instance;

    // The 20 level templates: entry n - 1 is level n.
    std::vector<eng::TemplateRef> Levels;
    // Mission target templates by spawner tag: "RocketSpawner", "25mmSpawner", "RadarSpawner",
    // "TruckSpawner".
    std::vector<eng::TemplateRef> explodeables;
    // The player rig that is moved to the spawn point.
    eng::Ref<eng::GameObject> PlayerObj;

    // The spawner tags, in the order of `explodeables`.
    static constexpr auto& kSpawnerTags = missions::kSpawnerTags;

    BRASTION_DERIVED_FIELDS(GameManager, SessionController, Levels, explodeables, PlayerObj)
    BRASTION_DERIVED_HANDLERS(GameManager, SessionController, UpdateStatus, UpdateGunStatus)
    void Created() override;
    void Enabled() override;
    void FirstFrame() override;

    // Starts the clear sequence when all four objective flags are set, at most once per attempt.
    void UpdateStatus();
    // Shows the icon of `Constants.currentWeapon` on the HUD weapon image.
    void UpdateGunStatus();
    // The clear sequence (timed, scaled time).
    eng::Sequence Clear();
    // The fail sequence (timed, scaled time).
    eng::Sequence Fail() override;

    bool clearStarted() const { return clearStarted_; }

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
};
