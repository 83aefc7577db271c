/*
 * Follows a hit from the shot to the screen. The enemyHitSide hook sets a flag in Constants, and
 * the next PlayerBody::Damage shows the marker of each flagged side and clears the flag. The flags
 * are static, so the fixture resets them before it builds a player with four hidden markers.
 */
#include <gtest/gtest.h>

#include "platform/PlayerBody.h"
#include "platform/hooks.h"
#include "state/Constants.h"
#include "support/test_world.h"

namespace {

class HitDirectionReportsTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Constants::ResetToInitial();
        BuildScene(R"({"objects": [
          {"name": "Player", "tag": "Player", "components": [{"type": "PlayerBody",
            "frontMarker": "@Top", "backMarker": "@Bottom", "leftMarker": "@Left",
            "rightMarker": "@Right"}]},
          {"name": "Top", "active": false, "components": [{"type": "Image"}, {"type": "ScreenFade"}]},
          {"name": "Bottom", "active": false, "components": [{"type": "Image"}, {"type": "ScreenFade"}]},
          {"name": "Left", "active": false, "components": [{"type": "Image"}, {"type": "ScreenFade"}]},
          {"name": "Right", "active": false, "components": [{"type": "Image"}, {"type": "ScreenFade"}]}
        ]})");
        Step();
        body = plat::PlayerBody::Find();
        ASSERT_NE(body, nullptr);
    }
    // The markers start inactive, so the search has to include inactive objects. A name that is
    // not found counts as not shown.
    bool Shown(const char* name) {
        auto* o = world().FindIncludingInactive(name);
        return o && o->activeSelf();
    }
    plat::PlayerBody* body = nullptr;
};

TEST_F(HitDirectionReportsTest, AShotFromTheRightShowsTheRightEdgeAndClearsItsFlag) {
    // The shot crosses the player's face flying towards -x: it came from the right.
    plat::Hooks().enemyHitSide.Run({0, 0, 1}, {0, 1, 0}, {-1, 0, 0.2f});
    EXPECT_TRUE(Constants::rightDamage);
    body->Damage(10);
    EXPECT_FALSE(Constants::rightDamage);
    EXPECT_TRUE(Shown("Right"));
    EXPECT_FALSE(Shown("Left") || Shown("Top") || Shown("Bottom"));
}

TEST_F(HitDirectionReportsTest, DamageWithoutAMarkedSideShowsNothing) {
    body->Damage(10);
    EXPECT_FALSE(Shown("Right") || Shown("Left") || Shown("Top") || Shown("Bottom"));
}

TEST_F(HitDirectionReportsTest, EveryMarkedSideIsShownAtTheNextDamage) {
    // The flags are set by hand because a single heading marks at most one side, while several
    // hits can add up before the damage is dealt.
    Constants::frontDamage = Constants::backDamage = true;
    body->Damage(5);
    EXPECT_TRUE(Shown("Top"));
    EXPECT_TRUE(Shown("Bottom"));
    EXPECT_FALSE(Constants::frontDamage || Constants::backDamage);
}

}  // namespace
