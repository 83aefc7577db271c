#include "mission/MissionReports.h"

#include <string>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/runtime.h"
#include "mission/EnemyCharacterController.h"
#include "mission/GameManager.h"
#include "platform/hooks.h"
#include "state/Constants.h"

namespace {

constexpr const char* kHookKey = "mission";

[[maybe_unused]] const bool kRegistered = eng::Runtime::AddStartHook(&MissionReports::Register);

bool MissionMode() {
    return Constants::sceneToLoad == 1;
}

// Calls UpdateStatus on the controller; false when there is none, and the report goes no
// further.
bool ReportStatus() {
    GameManager* manager = GameManager::Tagged();
    if (!manager) return false;
    manager->UpdateStatus();
    return true;
}

}  // namespace

void MissionReports::Register() {
    plat::GameHooks& hooks = plat::Hooks();
    hooks.enemyDeath.Set(kHookKey, &MissionReports::EnemyDeath);
    hooks.hostageRescue.Set(kHookKey, &MissionReports::HostageRescue);
    hooks.intelPickup.Set(kHookKey, &MissionReports::IntelPickup);
    hooks.playerDeath.Set(kHookKey, [](plat::PlayerBody&) { MissionReports::PlayerDeath(); });
    hooks.weaponSwitch.Set(kHookKey, &MissionReports::WeaponSwitch);
}

void MissionReports::EnemyDeath(eng::GameObject& enemy) {
    eng::Ref<eng::GameObject> alive(&enemy);
    if (MissionMode()) {
        Constants::enemiesLeft = eng::SaturatingAdd(Constants::enemiesLeft, -1);
        eng::Log::Info("ENEMIES LEFT  " + std::to_string(Constants::enemiesLeft));
        if (Constants::enemiesLeft == 0) {
            eng::Log::Info("OBjective Enemies Complete");
            Constants::allEnemiesDead = true;
            ReportStatus();
        }
    }
    // In survival the wave manager checks its wave: the survival controller registers that
    // report into the same hook under its own key.

    // In every mode the enemy leaves its gun; the kit then removes its marker and its body.
    if (!alive) return;
    if (auto* gun = enemy.GetComponent<EnemyCharacterController>()) gun->DropGun();
}

void MissionReports::HostageRescue(eng::GameObject&) {
    Constants::hostagesLeft = eng::SaturatingAdd(Constants::hostagesLeft, -1);
    Constants::enemiesLeft = eng::SaturatingAdd(Constants::enemiesLeft, -kEnemiesPerRescue);
    if (Constants::hostagesLeft == 0) {
        eng::Log::Error("OBjective Hostages Complete");
        Constants::allHostagesSaved = true;
        if (!ReportStatus()) return;
    }
    if (Constants::enemiesLeft <= 0) {
        eng::Log::Error("OBjective Enemies Complete");
        Constants::allEnemiesDead = true;
        ReportStatus();
    }
}

void MissionReports::IntelPickup(eng::GameObject&) {
    // The platform has already hidden the item's minimap marker.
    if (!MissionMode()) return;
    const int level = Constants::selectedLevel;
    if (level < 1 || level > static_cast<int>(Constants::pickableItems.size())) {
        eng::Log::Warning("intel picked up outside a mission level: " + std::to_string(level));
        return;
    }
    int& left = Constants::pickableItems[static_cast<size_t>(level - 1)];
    left = eng::SaturatingAdd(left, -1);
    if (left == 0) {
        eng::Log::Error("OBjective Pickups Complete");
        Constants::allPickupsCollected = true;
        ReportStatus();
    }
}

void MissionReports::PlayerDeath() {
    // In survival the controller tagged "GameManagerSurvival" fails the run through a report
    // of its own in the same hook.
    if (!MissionMode()) return;
    if (GameManager* manager = GameManager::Tagged()) manager->FailMenu();
}

void MissionReports::WeaponSwitch(int index) {
    Constants::currentWeapon = index;
    // In survival the controller tagged "GameManagerSurvival" updates its icon through a report
    // of its own in the same hook.
    if (!MissionMode()) return;
    if (GameManager* manager = GameManager::Tagged()) manager->UpdateGunStatus();
}
