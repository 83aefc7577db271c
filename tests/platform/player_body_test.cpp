/*
 * Checks the player's hit points from the first frame to the step after death. Four hooks write to
 * one `events` list, so a test can compare the order of the reports as well as their content. Most
 * tests start from BuildPlayer, then damage or heal the body directly or through the console.
 * Delays run on game time, which one test slows down to tell it from the time waited.
 */
#include <gtest/gtest.h>

#include "engine/time.h"
#include "engine/ui.h"
#include "platform/PlayerBody.h"
#include "platform/ScreenFade.h"
#include "platform_world.h"

namespace platform_test {

class PlayerBodyTest : public PlatformWorld {
protected:
    void SetUp() override {
        PlatformWorld::SetUp();
        auto& h = plat::Hooks();
        h.playerDamaged.Set("test", [this](plat::PlayerBody& b, float amount) {
            events.push_back("damaged " + eng::FormatNumber(amount) + " at " +
                             eng::FormatNumber(b.hitPoints));
        });
        h.playerHitPoints.Set(
            "test", [this](float hp) { events.push_back("hp " + eng::FormatNumber(hp)); });
        h.playerDeath.Set("test", [this](plat::PlayerBody&) {
            events.push_back("death at " + eng::FormatNumber(eng::Time::time()));
        });
        h.afterPlayerDeath.Set("test", [this](plat::PlayerBody&) {
            events.push_back("after death at " + eng::FormatNumber(eng::Time::time()));
        });
    }
    // The first frame feeds the health bar, so the list is cleared after it and a test sees only
    // what it causes itself. The returned reference is good only until the world is cleared.
    plat::PlayerBody& BuildPlayer(float hp = 100, float max = 100) {
        BuildScene(R"({"objects": [{"name": "Player", "tag": "Player", "components": [
            {"type": "PlayerBody", "hitPoints": )" +
                   eng::FormatNumber(hp) + R"(, "maxHitPoints": )" + eng::FormatNumber(max) +
                   "}]}]}");
        Step();
        events.clear();
        return *world().Find("Player")->GetComponent<plat::PlayerBody>();
    }
};

TEST_F(PlayerBodyTest, FirstFrameRestartsPlayAndFeedsTheHealthBar) {
    // Play is stopped beforehand, so a scale of 1 after the step can only come from the player's
    // first frame. BuildPlayer is not used here because it would clear the "hp 80" report.
    eng::Time::SetTimeScale(0);
    BuildScene(R"({"objects": [{"name": "Player", "tag": "Player", "components": [
        {"type": "PlayerBody", "hitPoints": 80}]}]})");
    Step();
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"hp 80"}));
}

TEST_F(PlayerBodyTest, HealIsCappedAtTheMaximum) {
    struct Case {
        float start, amount, expected;
        bool fed;
    };
    // 90 + 25 would be 115 and is cut to 100, which still feeds the bar. Healing at full health or
    // by 0 changes nothing, so nothing is reported.
    const Case cases[] = {
        {60, 25, 85, true}, {90, 25, 100, true}, {100, 25, 100, false}, {50, 0, 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        world().Clear();
        plat::PlayerBody& body = BuildPlayer(c.start);
        body.Heal(c.amount, false);
        EXPECT_FLOAT_EQ(body.hitPoints, c.expected);
        EXPECT_EQ(!events.empty(), c.fed);
    }
}

TEST_F(PlayerBodyTest, DamageReportsThenFeedsTheHealthBar) {
    plat::PlayerBody& body = BuildPlayer();
    body.Damage(30);
    // The hit points are already lowered when the damage hook runs: 100 - 30 gives the 70 in the
    // first report.
    EXPECT_EQ(events, (std::vector<std::string>{"damaged 30 at 70", "hp 70"}));
    EXPECT_FALSE(body.dead());
}

TEST_F(PlayerBodyTest, DeathReportsAtOnceAndTheAfterDeathStepFollowsInScaledTime) {
    plat::PlayerBody& body = BuildPlayer(20);
    const double t0 = eng::Time::time();
    body.Damage(50);
    // 20 - 50 is held at 0 and does not go negative.
    EXPECT_FLOAT_EQ(body.hitPoints, 0);
    EXPECT_TRUE(body.dead());
    // The damage report, the bar and the death, in that order and all within the Damage call, as
    // no frame has run since.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], "death at " + eng::FormatNumber(t0));
    // Dead: no more damage, no heal, no second death.
    body.Damage(10);
    body.Heal(10);
    EXPECT_EQ(events.size(), 3u);
    // Half speed: the 1.5 seconds of game time take 3 seconds.
    eng::Time::SetTimeScale(0.5f);
    // Wait counts unscaled time: 2.9 s at half speed is 1.45 s of game time, just short of 1.5,
    // and the next 0.2 s brings it to 1.55.
    Wait(2.9);
    EXPECT_FALSE(body.afterDeathDone());
    Wait(0.2);
    EXPECT_TRUE(body.afterDeathDone());
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].rfind("after death at ", 0), 0u);
    // "after death at " is 15 characters long, so the number starts at index 15.
    EXPECT_NEAR(std::stod(events[3].substr(15)) - t0, 1.5, 0.02);
}

TEST_F(PlayerBodyTest, TheAfterDeathStepRunsAlsoWhenThePlayerWasDeactivated) {
    plat::PlayerBody& body = BuildPlayer();
    plat::Hooks().playerDeath.Set("test", [](plat::PlayerBody& b) {
        // The object goes inactive inside the Damage call itself, so the delayed step must not
        // depend on the player's object being active.
        b.gameObject().SetActive(false);  // as the fail sequence does
    });
    body.Damage(100);
    Wait(1.6);
    EXPECT_TRUE(body.afterDeathDone());
}

TEST_F(PlayerBodyTest, HitSidesFadeTheirEdgeMarkersInThePainColour) {
    BuildScene(R"({"objects": [
        {"name": "Top", "active": false, "components": [{"type": "Image"}, {"type": "ScreenFade"}]},
        {"name": "Player", "tag": "Player", "components": [
          {"type": "PlayerBody", "frontMarker": "@Top", "painColor": [1, 0, 0, 0.3]}]}]})");
    Step();
    auto* body = world().Find("Player")->GetComponent<plat::PlayerBody>();
    body->ShowHitSide(plat::HitSide::Front);
    // The alpha may lie anywhere from 0.3 to 0.4, so the value in use is read here and the
    // finished fade is compared with it.
    const float pain = body->painColor.a;
    body->ShowHitSide(plat::HitSide::Left);  // no marker there: nothing to show
    eng::GameObject* top = world().FindIncludingInactive("Top");
    EXPECT_TRUE(top->activeSelf());
    EXPECT_GE(pain, 0.3f);
    EXPECT_LE(pain, 0.4f);
    // Sampled at 0.5 s and again at 1.05 s: partly faded in at first, then at the full pain alpha.
    Wait(0.5);
    float half = top->GetComponent<eng::Image>()->color.a;
    Wait(0.55);
    float full = top->GetComponent<eng::Image>()->color.a;
    EXPECT_GT(half, 0.05f);
    EXPECT_LT(half, full);
    EXPECT_NEAR(full, pain, 1e-4f);
    EXPECT_FLOAT_EQ(top->GetComponent<eng::Image>()->color.r, 1);
}

TEST_F(PlayerBodyTest, ConsoleDamagesKillsAndPrintsThePlayer) {
    BuildPlayer(100, 120);
    EXPECT_EQ(Run("player-damage 12.5\nprint player"),
              (std::vector<std::string>{"player hitPoints=87.5 maxHitPoints=120"}));
    EXPECT_EQ(Run("player-death\nprint player"),
              (std::vector<std::string>{"player hitPoints=0 maxHitPoints=120"}));
    EXPECT_EQ(Run("player-death\nplayer-damage 5"),
              (std::vector<std::string>{"note: player-death: the player is dead",
                                        "note: player-damage: the player is dead"}));
    // The console's print sees an inactive player too; the events need an active one.
    world().Find("Player")->SetActive(false);
    EXPECT_EQ(Run("print player"),
              (std::vector<std::string>{"player hitPoints=0 maxHitPoints=120"}));
    world().Clear();
    EXPECT_EQ(Run("print player\nplayer-damage 1\nplayer-death"),
              (std::vector<std::string>{"player absent", "note: player-damage: no player",
                                        "note: player-death: no player"}));
}

TEST_F(PlayerBodyTest, ConsoleAmountsMustBeFinite) {
    BuildPlayer(100, 120);
    // 1e39 is a finite double but exceeds the largest float, about 3.4e38, so it has to be refused
    // as well.
    for (const char* line : {"player-damage nan", "player-damage inf", "player-damage 1e39",
                             "target-hit nan", "target-hit inf all", "target-hit -nan"}) {
        std::string error;
        eng::Console::Context ctx;
        ctx.out = [](std::string_view) {};
        // RunLine is called directly for its return value: a bad amount makes the line itself
        // fail, unlike the notes printed for a dead or absent player.
        EXPECT_FALSE(eng::Console::RunLine(line, ctx, error)) << line;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Run("print player"),
              (std::vector<std::string>{"player hitPoints=100 maxHitPoints=120"}));
}

}  // namespace platform_test
