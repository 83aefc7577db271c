#include "survival/GameManagerSurvival.h"

#include <string>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "mission/PlayCounts.h"
#include "mission/PlayerRig.h"
#include "state/Constants.h"
#include "state/Names.h"
#include "survival/MyWaveManager.h"

BRASTION_COMPONENT(GameManagerSurvival)

namespace {

// The HUD and the pause menu reach the running survival controller as the session of mode 2.
[[maybe_unused]] const bool kProvided = eng::Runtime::AddStartHook([] {
    PlaySession::Provide(
        2, [] { return static_cast<PlaySession*>(GameManagerSurvival::Instance.get()); });
});

constexpr float kMusicVolume = 0.045f;
constexpr double kCover = 1.5;

}  // namespace

GameManagerSurvival* GameManagerSurvival::Tagged() {
    eng::GameObject* o = eng::FindWithTag("GameManagerSurvival");
    return o ? o->GetComponent<GameManagerSurvival>() : nullptr;
}

// ---- loading ----

void GameManagerSurvival::Created() {
    if (playerObj) playerObj->SetActive(true);
    FindWeaponImage();
}

void GameManagerSurvival::Enabled() {
    // The player is armed once per run, not again if the controller is switched off and on.
    if (armed_) return;
    armed_ = true;
    ArmPlayer();
}

void GameManagerSurvival::FirstFrame() {
    Instance = this;
    FitScreen();
    SetMusicVolume(kMusicVolume, "survival");
    ShowEnvironmentAndFindHud();
    agents = PlayCounts::Find(names::tags::kEnemy);
    UpdateGunStatus();

    PlayCounts::Take(agents, targetsToDestroy, hostages);
}

// ---- the HUD weapon icon ----

void GameManagerSurvival::UpdateGunStatus() {
    if (!hudMenuWeaponImage) return;
    // Icons exist for the guns' weapon numbers; any other number leaves the icon as it is.
    const int weapon = Constants::currentWeapon;
    if (weapon < 1 || weapon > static_cast<int>(Constants::gunsImagesArray.size())) {
        eng::Log::Warning("no HUD icon for weapon " + std::to_string(weapon));
        return;
    }
    PlayerRig::ShowWeaponIcon(*hudMenuWeaponImage,
                              Constants::gunsImagesArray[static_cast<size_t>(weapon - 1)]);
}

// ---- the end of the run ----

eng::Sequence GameManagerSurvival::Fail() {
    HideEveryThing();
    PlayerRig::RemoveCameraRig();
    if (loadingPanel) loadingPanel->SetActive(true);
    co_await eng::Seconds(kCover);
    if (loadingPanel) loadingPanel->SetActive(false);
    eng::GameObject* screen = eng::Instantiate(names::templates::kLevelFailMenu);
    ShowHowFarTheRunGot(screen);
}

void GameManagerSurvival::ShowHowFarTheRunGot(eng::GameObject* screen) {
    // The shared fail screen speaks of a mission; a survival run ends with how far it got.
    eng::Transform* line = screen ? screen->transform.Find("FailText") : nullptr;
    eng::Text* text = line ? line->gameObject().GetComponent<eng::Text>() : nullptr;
    if (!text) return;
    const int wave = MyWaveManager::Instance ? MyWaveManager::Instance->wave() : 0;
    text->text = wave > 0 ? "You held out until wave " + std::to_string(wave) + "."
                          : "You fell before the first wave.";
}

// ---- the HUD root ----
