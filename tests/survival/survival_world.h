// A test world for survival play: a fresh session record and the survival scene started as the
// selection screen starts it.
#pragma once

#include <string>

#include "engine/time.h"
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

    MyWaveManager* waves() { return MyWaveManager::Instance.get(); }
    GameManagerSurvival* manager() { return GameManagerSurvival::Instance.get(); }
    int Cash() { return store().GetInt("TotalCash"); }
    int Enemies() { return static_cast<int>(world().FindAllWithTag("Flesh").size()); }
    int Opened(const std::string& templatePath) { return CountTraced("open: " + templatePath); }
};

}  // namespace survival_test
