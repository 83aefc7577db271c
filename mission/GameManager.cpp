#include "mission/GameManager.h"

#include <span>
#include <string>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "hud/kv_AdsController.h"
#include "mission/PlayCounts.h"
#include "mission/PlayerRig.h"
#include "platform/WeaponSet.h"
#include "state/Constants.h"
#include "state/Names.h"

BRASTION_COMPONENT(GameManager)

namespace {

// The HUD and the pause menu reach the running mission controller as the session of mode 1.
[[maybe_unused]] const bool kProvided = eng::Runtime::AddStartHook([] {
    PlaySession::Provide(1, [] { return static_cast<PlaySession*>(GameManager::Instance.get()); });
});

// What is logged when targets are spawned at a spawner tag, in the order of the tags.
constexpr const char* kSpawnerMessages[4] = {"Rocket Spawner", "25mm Spawner", "Radar Spawner",
                                             "spawning truck"};

constexpr float kMissionMusicVolume = 0.045f;
constexpr double kLeadIn = 2;
constexpr double kCover = 1.5;

std::vector<eng::Ref<eng::GameObject>> Refs(const std::vector<eng::GameObject*>& objects) {
    return {objects.begin(), objects.end()};
}

// Entry `level` - 1 of a per-level table, or nullptr when the level is outside it.
int* LevelEntry(std::span<int> table, int level) {
    if (level < 1 || level > static_cast<int>(table.size())) return nullptr;
    return &table[static_cast<size_t>(level - 1)];
}

}  // namespace

GameManager* GameManager::Tagged() {
    eng::GameObject* o = eng::FindWithTag(names::tags::kGameManager);
    return o ? o->GetComponent<GameManager>() : nullptr;
}

// ---- loading ----

void GameManager::Created() {
    if (PlayerObj) PlayerObj->SetActive(true);
    // The controller may sit disabled in the scene; creation turns it on, which runs Enabled.
    SetEnabled(true);
    FindWeaponImage();
}

void GameManager::Enabled() {
    // The level is built and the player placed once per attempt, not again if the controller
    // is switched off and on.
    if (setUp_) return;
    setUp_ = true;
    if (Constants::sceneToLoad == 1) BuildLevel();
    PlaceAndArmPlayer();
}

void GameManager::BuildLevel() {
    const int level = Constants::selectedLevel;
    if (level < 1 || level > static_cast<int>(Levels.size())) {
        eng::Log::Error("no level template for level " + std::to_string(level));
    } else if (eng::Instantiate(Levels[static_cast<size_t>(level - 1)])) {
        eng::Log::Info("Level Created");
    } else {
        eng::Log::Error("level " + std::to_string(level) + " could not be built");
    }

    for (size_t k = 0; k < 4; ++k) {
        std::vector<eng::GameObject*> spawners = eng::FindAllWithTag(kSpawnerTags[k]);
        if (spawners.empty()) continue;
        eng::Log::Info(kSpawnerMessages[k]);
        rockets = Refs(spawners);
        if (k >= explodeables.size() || explodeables[k].empty()) {
            eng::Log::Error(std::string("no target template for ") + kSpawnerTags[k]);
            continue;
        }
        for (auto& spawner : rockets)
            if (spawner)
                eng::Instantiate(explodeables[k], spawner->transform.position(),
                                 spawner->transform.rotation());
    }
}

void GameManager::PlaceAndArmPlayer() {
    PlayerSpawner = eng::FindWithTag("PlayerSpawner");
    if (PlayerSpawner && PlayerObj) {
        PlayerObj->transform.SetPosition(PlayerSpawner->transform.position());
        PlayerObj->transform.SetRotation(PlayerSpawner->transform.rotation());
    }
    ArmPlayer();
}

void GameManager::FirstFrame() {
    Instance = this;
    FitScreen();
    agents = PlayCounts::Find(names::tags::kEnemy);
    SetMusicVolume(kMissionMusicVolume, "mission");
    ShowWeaponIcon();

    PlayCounts::Take(agents, targetsToDestroy, hostages);
    // An objective the level holds nothing of is met from the start: a chapter that asks for
    // hostages or targets still clears a level that has none, instead of never.
    if (targetsToDestroy.empty()) Constants::allTargetsDestroyed = true;
    if (hostages.empty()) Constants::allHostagesSaved = true;
    if (int* pickups = LevelEntry(Constants::pickableItems, Constants::selectedLevel))
        *pickups = Constants::InitialPickups(Constants::selectedLevel);

    ShowEnvironmentAndFindHud();
    ApplyChapterPresets();
}

void GameManager::ApplyChapterPresets() {
    const missions::Objectives need =
        missions::RequiredObjectives(Constants::chapterToLoad, Constants::selectedLevel);
    if (!need.enemies) Constants::allEnemiesDead = true;
    if (!need.targets) Constants::allTargetsDestroyed = true;
    if (!need.hostages) Constants::allHostagesSaved = true;
    if (!need.intel) Constants::allPickupsCollected = true;
}

// ---- the HUD weapon icon ----

void GameManager::UpdateGunStatus() {
    ShowWeaponIcon();
}

void GameManager::ShowWeaponIcon() {
    if (!hudMenuWeaponImage) return;
    const int weapon = Constants::currentWeapon;
    // Weapon number n shows slot n - 1, and weapon number 0 the last slot; any number outside
    // the table (a stored index may be anything) shows none.
    const int icons = static_cast<int>(Constants::gunsImagesArray.size());
    const int slot = weapon == 0 ? icons - 1 : weapon >= 1 && weapon <= icons ? weapon - 1 : -1;
    if (slot < 0 || slot >= static_cast<int>(Constants::gunsImagesArray.size())) {
        eng::Log::Warning("no HUD icon for weapon " + std::to_string(weapon));
        return;
    }
    PlayerRig::ShowWeaponIcon(*hudMenuWeaponImage,
                              Constants::gunsImagesArray[static_cast<size_t>(slot)]);
}

// ---- clear and fail ----

void GameManager::UpdateStatus() {
    if (!(Constants::allEnemiesDead && Constants::allPickupsCollected &&
          Constants::allTargetsDestroyed && Constants::allHostagesSaved))
        return;
    // A rescue can complete two objectives in one report; the level clears once.
    if (clearStarted_) return;
    clearStarted_ = true;
    StartSequence(Clear());
}

eng::Sequence GameManager::Clear() {
    eng::Log::Info("clear coroutine");
    co_await eng::Seconds(kLeadIn);
    PlayerRig::RemoveGunAndModels();
    PlayerRig::RemoveCameraRig();
    if (Player) Player->SetActive(false);
    HideEveryThing();
    eng::Log::Info("before ad called coroutine");
    ShowAdUnderCover();
    co_await eng::Seconds(kCover);
    if (loadingPanel) loadingPanel->SetActive(false);
    eng::Instantiate("Menus/LevelClearMenu");
}

eng::Sequence GameManager::Fail() {
    HideEveryThing();
    co_await eng::Seconds(kLeadIn);
    PlayerRig::RemoveCameraRig();
    ShowAdUnderCover();
    co_await eng::Seconds(kCover);
    if (loadingPanel) loadingPanel->SetActive(false);
    eng::Instantiate(names::templates::kLevelFailMenu);
}

void GameManager::ShowAdUnderCover() {
    if (loadingPanel) loadingPanel->SetActive(true);
    // The call returns at once; the cover stays for its fixed time whether or not an ad shows.
    if (kv_AdsController* ads = kv_AdsController::Instance()) ads->ShowInterstitial();
}

// ---- the HUD root ----
