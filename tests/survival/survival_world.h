// A test world for survival play: a fresh session record and the survival scene started as the
// selection screen starts it.
#pragma once

#include <string>

#include "engine/time.h"
#include "platform/WeaponSet.h"
#include "state/AudioManager.h"
#include "state/Constants.h"
#include "support/test_world.h"
#include "survival/GameManagerSurvival.h"
#include "survival/MyWaveManager.h"

namespace survival_test {

class SurvivalWorld : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Constants::ResetToInitial();
    }

    void TearDown() override {
        eng::Time::SetTimeScale(1);
        TestWorld::TearDown();
    }

    // Loads the survival scene and runs its first frame. The menus come first, as in the game:
    // they make the sound registry that survives into play.
    void StartSurvival() {
        if (!AudioManager::Instance) LoadScene("MainMenu");
        Constants::sceneToLoad = 2;
        LoadScene("Survival");
    }

    // The guns the player goes into play with: the inventory's primary and secondary choice.
    void ChooseGuns(int primary, int secondary) {
        store().SetInt("PrimaryWeaponIndex", primary);
        store().SetInt("SecondaryWeaponIndex", secondary);
    }
    // The gun in `slot` of the player's weapon set when the player carries it; null, failing
    // the test, when not.
    plat::Weapon* CarriedGun(int slot) {
        plat::WeaponSet* weapons = plat::WeaponSet::Find();
        plat::Weapon* gun = weapons ? weapons->WeaponAt(slot) : nullptr;
        EXPECT_TRUE(gun && gun->carried) << "no carried gun in slot " << slot;
        return gun && gun->carried ? gun : nullptr;
    }

    MyWaveManager* waves() { return MyWaveManager::Instance.get(); }
    GameManagerSurvival* manager() { return GameManagerSurvival::Instance.get(); }
    int Cash() { return store().GetInt("TotalCash"); }
    int Enemies() { return static_cast<int>(world().FindAllWithTag("Flesh").size()); }
    int Opened(const std::string& templatePath) { return CountTraced("open: " + templatePath); }
};

}  // namespace survival_test
