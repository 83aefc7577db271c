#include "survival/SurvivalReports.h"

#include "engine/runtime.h"
#include "platform/hooks.h"
#include "state/Constants.h"
#include "survival/GameManagerSurvival.h"
#include "survival/MyWaveManager.h"

namespace {

constexpr const char* kHookKey = "survival";

[[maybe_unused]] const bool kRegistered = eng::Runtime::AddStartHook(&SurvivalReports::Register);

bool SurvivalMode() {
    return Constants::sceneToLoad == 2;
}

}  // namespace

void SurvivalReports::Register() {
    plat::GameHooks& hooks = plat::Hooks();
    hooks.enemyDeath.Set(kHookKey, &SurvivalReports::EnemyDeath);
    hooks.playerDeath.Set(kHookKey, [](plat::PlayerBody&) { SurvivalReports::PlayerDeath(); });
    hooks.weaponSwitch.Set(kHookKey, &SurvivalReports::WeaponSwitch);
}

void SurvivalReports::EnemyDeath(eng::GameObject&) {
    // Every enemy death in survival counts, whether or not the enemy came from a wave.
    if (!SurvivalMode()) return;
    if (MyWaveManager* waves = MyWaveManager::Instance.get()) waves->CheckEnemiesStatus();
}

void SurvivalReports::PlayerDeath() {
    if (!SurvivalMode()) return;
    if (GameManagerSurvival* manager = GameManagerSurvival::Tagged()) manager->FailMenu();
}

void SurvivalReports::WeaponSwitch(int index) {
    if (!SurvivalMode()) return;
    // Set here too, so that the icon follows whichever report of the hook runs first.
    Constants::currentWeapon = index;
    if (GameManagerSurvival* manager = GameManagerSurvival::Tagged()) manager->UpdateGunStatus();
}
