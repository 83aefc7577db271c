// Live videos, as the window plays them: always on offer, ended by the player.
#include <gtest/gtest.h>

#include <optional>

#include "engine/time.h"
#include "engine/ui.h"
#include "platform/AdNetworks.h"
#include "platform/RewardedVideoScreen.h"
#include "support/test_world.h"

namespace {

// The result stays empty until the callback runs. Resetting it after a report therefore makes a
// second report for the same video visible.
class LiveVideoTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        plat::AdSimulation::SetLive(true);
    }
    // The live switch is static and outlives the fixture, so it is turned off again for the tests
    // that follow.
    void TearDown() override {
        plat::AdSimulation::SetLive(false);
        TestWorld::TearDown();
    }
    std::optional<plat::ShowResult> result;
    void Show() {
        plat::SecondAdNetwork::ShowVideo([this](plat::ShowResult r) { result = r; });
    }
};

TEST_F(LiveVideoTest, PlaysOnRealTimeWithPlayStoppedAndFinishesAtTheEnd) {
    ASSERT_TRUE(plat::SecondAdNetwork::IsReady());
    Show();
    EXPECT_TRUE(Traced("ad: video"));
    EXPECT_FALSE(result);
    EXPECT_EQ(eng::Time::timeScale(), 0);
    // Stops half a second before the clip's end, then goes half a second past it. The time scale
    // is 0 meanwhile, so a clip counted in game time would never finish.
    Wait(plat::RewardedVideoScreen::kClipSeconds - 0.5);
    EXPECT_FALSE(result);
    Wait(1);
    EXPECT_EQ(result, plat::ShowResult::Finished);
    EXPECT_EQ(eng::Time::timeScale(), 1);
    Step();
    EXPECT_EQ(world().Find("RewardedVideo"), nullptr);
}

TEST_F(LiveVideoTest, SkipOrAScreenTakenAwayReportsSkippedOnce) {
    Show();
    Step();
    world().Find("RewardedVideoSkip")->GetComponent<eng::Button>()->Click();
    EXPECT_EQ(result, plat::ShowResult::Skipped);
    Step();
    EXPECT_EQ(eng::Time::timeScale(), 1);

    result.reset();
    Show();
    Step();
    world().Clear();  // a scene load takes the screen away
    EXPECT_EQ(result, plat::ShowResult::Skipped);
    result.reset();
    // Long enough for a late report from the removed screen to show up.
    Wait(6);
    EXPECT_FALSE(result);
}

}  // namespace
