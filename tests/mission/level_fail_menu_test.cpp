// The fail screen: restart, back to the menus, and the store over it.
#include <gtest/gtest.h>

#include "frontend/menu_world.h"

namespace {

class LevelFailTest : public menu_test::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        // Scene 2 is Survival, so the restart test can tell a reload of the running mode from a
        // load of the mission scene, which is 1.
        Constants::sceneToLoad = 2;
        Constants::firstTime = true;
        Open("Menus/LevelFailMenu");
    }
};

TEST_F(LevelFailTest, OpeningChangesNoProgress) {
    // SetUp stores no key of its own, so a single key written while the screen opens fails this.
    EXPECT_TRUE(store().All().empty());
}

TEST_F(LevelFailTest, RestartReloadsTheSceneOfTheRunningMode) {
    Press("FailRestartButton");
    EXPECT_TRUE(Traced("open: Menus/Loading"));
    Step();
    EXPECT_EQ(world().activeSceneName(), "Survival");
    EXPECT_EQ(Constants::sceneToLoad, 2);
}

TEST_F(LevelFailTest, MenuCoversForTwoSecondsThenLoadsTheMainMenu) {
    Press("FailMenuButton");
    ExpectLoadingCoverThenMainMenu();
}

TEST_F(LevelFailTest, StoreOpensOverTheFailScreen) {
    Press("FailStoreButton");
    Step();
    EXPECT_NE(world().FindWithTag("StoreMenu"), nullptr);
    // A store that replaced the fail screen instead of covering it would pass the check above and
    // fail here.
    EXPECT_NE(world().FindWithTag("FailedMenu"), nullptr);
}

}  // namespace
