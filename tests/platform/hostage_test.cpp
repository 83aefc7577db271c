/*
 * Checks how a hostage is sent from goal to goal by rescue triggers and how its death is reported.
 * The route tests build one scene with two chained triggers, set them off directly or through
 * console commands, and compare the hooks' reports, collected in order in `events`. Time passes
 * only when a test steps or waits, so each state is checked before and after the walk or the
 * delay. The last test drives a trigger through physics instead, with a moving character body.
 */
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "platform/DamageReceivers.h"
#include "platform/Hostage.h"
#include "platform/PlayerBody.h"
#include "platform_world.h"

namespace platform_test {

// A hostage with a route of two triggers; the second waits inactive until the first fires.
constexpr const char* kRoute = R"({"objects": [
    {"name": "Player", "tag": "Player", "components": [{"type": "PlayerBody"}]},
    {"name": "H", "tag": "npcMove", "components": [{"type": "Hostage", "walkSpeed": 2},
                                                   {"type": "CharacterDamage", "hitPoints": 50}]},
    {"name": "Goal1", "transform": {"position": [1, 0, 0]}},
    {"name": "Goal2", "transform": {"position": [1, 0, 3]}},
    {"name": "T1", "components": [{"type": "RescueTrigger", "hostage": "@H", "goal": "@Goal1",
                                   "nextTrigger": "@T2"}]},
    {"name": "T2", "active": false, "components": [{"type": "RescueTrigger", "hostage": "@H",
                                                    "goal": "@Goal2", "run": true}]}]})";

class HostageTest : public PlatformWorld {
protected:
    // The base set-up empties the hooks, so it has to run before these are set. The scene comes
    // last, so that its first frame already runs with the recording hooks in place.
    void SetUp() override {
        PlatformWorld::SetUp();
        plat::Hooks().hostageRescue.Set("test", [this](eng::GameObject& h) {
            // The suffix is taken at the moment of the report, so "rescue H following" also proves
            // that the hostage was following before the hook was called.
            events.push_back("rescue " + h.name + (Hostage().following() ? " following" : ""));
        });
        plat::Hooks().hostageDeath.Set("test", [this] {
            events.push_back("death at " + eng::FormatNumber(eng::Time::time()));
        });
        BuildScene(kRoute);
        Step();
    }
    plat::Hostage& Hostage() { return *world().Find("H")->GetComponent<plat::Hostage>(); }
    plat::RescueTrigger& Trigger(const char* name) {
        // T2 starts inactive and a plain Find would not return it, which would leave a null
        // pointer to dereference here.
        return *world().FindIncludingInactive(name)->GetComponent<plat::RescueTrigger>();
    }
    plat::PlayerBody& Player() { return *plat::PlayerBody::Find(); }
};

TEST_F(HostageTest, ATriggerFiresOnceAndSendsTheHostageToItsGoal) {
    // T2 is refused here for being inactive. Further down it is active and still refused, that
    // time because the hostage is on its way.
    EXPECT_FALSE(Trigger("T2").Ready());
    EXPECT_TRUE(Trigger("T1").PlayerInside(Player()));
    EXPECT_FALSE(Trigger("T1").PlayerInside(Player()));
    EXPECT_EQ(events, (std::vector<std::string>{"rescue H following"}));
    EXPECT_TRUE(Trigger("T1").fired());
    // The next trigger is armed but waits until the hostage has arrived.
    EXPECT_TRUE(world().Find("T2") != nullptr);
    EXPECT_FALSE(Trigger("T2").PlayerInside(Player()));
    // Goal1 is 1 unit away and the walk speed is 2, so the walk takes about 0.5 s and 0.7 s leaves
    // some margin. The position tolerance of 0.35 lets the hostage stop a little short.
    Wait(0.7);
    EXPECT_FALSE(Hostage().following());
    EXPECT_NEAR(Hostage().transform().position().x, 1, 0.35);
    EXPECT_TRUE(Trigger("T2").PlayerInside(Player()));
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(HostageTest, ConsoleRescueUsesTheNextTriggerThatCanFire) {
    EXPECT_TRUE(Run("hostage-rescue").empty());
    // The second command comes in the same frame as the first. T1 has fired and T2 must wait for
    // the hostage, so the note says that none is ready, not that none is left.
    EXPECT_EQ(Run("hostage-rescue"),
              (std::vector<std::string>{
                  "note: hostage-rescue: no rescue trigger is ready (its hostage is following or "
                  "dead)"}));
    Wait(1);
    EXPECT_TRUE(Run("hostage-rescue").empty());
    Wait(3);
    EXPECT_EQ(Run("hostage-rescue"),
              (std::vector<std::string>{"note: hostage-rescue: no rescue trigger left"}));
    // Four commands, two reports: the refused ones must not reach the hook.
    EXPECT_EQ(events.size(), 2u);
    EXPECT_NEAR(Hostage().transform().position().z, 3, 0.35);
}

TEST_F(HostageTest, AHostageKilledReportsTwoSecondsLaterAndCannotBeRescued) {
    // Taken before the kill, as the delay is measured from here. The waits bracket it, with
    // nothing at 1.9 s and one report by 2.05 s, and the time inside the report then narrows it to
    // 2 s within 0.02.
    const double t0 = eng::Time::time();
    EXPECT_TRUE(Run("hostage-death").empty());
    EXPECT_FALSE(Hostage().alive());
    EXPECT_FALSE(Trigger("T1").Ready());
    Wait(1.9);
    EXPECT_TRUE(events.empty());
    Wait(0.15);
    ASSERT_EQ(events.size(), 1u);
    // "death at " is 9 characters long, so the number starts at index 9. Changing the hook's
    // wording means changing this offset.
    EXPECT_NEAR(std::stod(events[0].substr(9)) - t0, 2, 0.02);
    EXPECT_EQ(Run("hostage-death\nhostage-rescue"),
              (std::vector<std::string>{
                  "note: hostage-death: no living hostage",
                  "note: hostage-rescue: no rescue trigger is ready (its hostage is following or "
                  "dead)"}));
}

TEST_F(HostageTest, ConsoleRescueNeedsAPlayer) {
    world().Find("Player")->SetActive(false);
    EXPECT_EQ(Run("hostage-rescue"), (std::vector<std::string>{"note: hostage-rescue: no player"}));
    EXPECT_TRUE(events.empty());
}

class RescueByWalkingTest : public PlatformWorld {};

// The player's character body walking into the trigger volume fires it, through the physics.
TEST_F(RescueByWalkingTest, WalkingIntoTheTriggerFiresIt) {
    int rescues = 0;
    // The lambda holds a reference to a local variable. That works because the fixture's TearDown
    // empties the hooks before it takes the world down.
    plat::Hooks().hostageRescue.Set("test", [&](eng::GameObject&) { ++rescues; });
    BuildScene(R"({"objects": [
        {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": [0, 0, -4]},
         "components": [{"type": "CharacterBody"}, {"type": "PlayerBody"}]},
        {"name": "H", "transform": {"position": [5, 0, 0]}, "components": [{"type": "Hostage"}]},
        {"name": "T", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
                                     {"type": "RescueTrigger", "hostage": "@H"}]}]})");
    Step();
    auto* body = world().Find("Player")->GetComponent<eng::CharacterBody>();
    EXPECT_EQ(rescues, 0);
    // The body goes from z = -4 to z = 0. The trigger is 3 deep around the origin, from -1.5 to
    // 1.5, so the body starts outside and ends at its centre.
    body->Move({0, 0, 4});
    Step(2);
    EXPECT_EQ(rescues, 1);
    Step(10);  // staying inside fires nothing more
    EXPECT_EQ(rescues, 1);
    EXPECT_TRUE(world().Find("T")->GetComponent<plat::RescueTrigger>()->fired());
}

}  // namespace platform_test
