#include <gtest/gtest.h>

#include "engine/registry.h"
#include "platform/EnemyAI.h"
#include "platform/MinimapMarker.h"
#include "platform/PlayerBody.h"
#include "platform_fixture.h"

namespace platform_test {

// Records the death notice through the listener interface.
class TestDeathListener : public eng::Component, public plat::AIDeathListener {
public:
    static inline std::vector<std::string>* log = nullptr;
    void OnAIDeath() override {
        if (log) log->push_back("listener " + gameObject().name);
    }
};
BRASTION_COMPONENT(TestDeathListener)

// Records the death notice through a handler named "OnAIDeath".
class TestDeathHandler : public eng::Component {
public:
    static inline std::vector<std::string>* log = nullptr;
    BRASTION_HANDLERS(TestDeathHandler, OnAIDeath)
    void OnAIDeath() {
        if (log) log->push_back("handler " + gameObject().name);
    }
};
BRASTION_COMPONENT(TestDeathHandler)

class EnemyAITest : public PlatformWorld {
protected:
    void SetUp() override {
        PlatformWorld::SetUp();
        TestDeathListener::log = &events;
        TestDeathHandler::log = &events;
        plat::Hooks().enemyDeath.Set(
            "test", [this](eng::GameObject& enemy) { events.push_back("report " + enemy.name); });
    }
    void TearDown() override {
        TestDeathListener::log = nullptr;
        TestDeathHandler::log = nullptr;
        PlatformWorld::TearDown();
    }
    void BuildEnemies(int n) {
        std::string objects;
        for (int i = 0; i < n; ++i) {
            if (i) objects += ",";
            objects += R"({"name": "E)" + std::to_string(i) + R"(", "tag": "Flesh", "components": [
                {"type": "EnemyAI"}, {"type": "TestDeathListener"}, {"type": "TestDeathHandler"},
                {"type": "MinimapMarker"}]})";
        }
        BuildScene(R"({"objects": [)" + objects + "]}");
        Step();
    }
};

TEST_F(EnemyAITest, DeathSendsTheNoticeThenReportsOnceAndRemovesTheBody) {
    BuildEnemies(1);
    eng::Ref<eng::GameObject> enemy(world().Find("E0"));
    auto* ai = enemy->GetComponent<plat::EnemyAI>();
    bool wholeAtReport = false;
    plat::Hooks().enemyDeath.Set("whole", [&](eng::GameObject& e) {
        wholeAtReport = e.GetComponent<plat::MinimapMarker>() != nullptr;
    });
    ai->Die();
    ai->Die();
    EXPECT_EQ(events, (std::vector<std::string>{"listener E0", "handler E0", "report E0"}));
    EXPECT_TRUE(ai->dead());
    // The report ran while the enemy was whole; its marker went right after.
    EXPECT_TRUE(wholeAtReport);
    EXPECT_EQ(enemy->GetComponent<plat::MinimapMarker>(), nullptr);
    Step();
    EXPECT_FALSE(enemy);
    EXPECT_TRUE(plat::EnemyAI::Living().empty());
}

TEST_F(EnemyAITest, HitBoxesScaleTheDamageAndTheLastHitKills) {
    BuildScene(R"({"objects": [{"name": "E", "components": [{"type": "EnemyAI", "hitPoints": 100}],
        "children": [
          {"name": "Head", "components": [{"type": "HitBox", "multiplier": 3}]},
          {"name": "Chest", "components": [{"type": "HitBox"}]}]}]})");
    Step();
    auto* ai = world().Find("E")->GetComponent<plat::EnemyAI>();
    world().Find("Chest")->GetComponent<plat::HitBox>()->ApplyDamage(40);
    EXPECT_FLOAT_EQ(ai->hitPoints, 60);
    EXPECT_FALSE(ai->dead());
    world().Find("Head")->GetComponent<plat::HitBox>()->ApplyDamage(20);
    EXPECT_TRUE(ai->dead());
    EXPECT_EQ(events, (std::vector<std::string>{"report E"}));
    // A dead enemy takes no more damage and is not reported again.
    world().Find("Chest")->GetComponent<plat::HitBox>()->ApplyDamage(40);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(EnemyAITest, ConsoleKillsLivingEnemiesThroughTheDeathHandling) {
    struct Case {
        const char* command;
        int enemies;
        int reports;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"enemy-death", 3, 1, {}},
        {"enemy-death 2", 3, 2, {}},
        {"enemy-death all", 3, 3, {}},
        {"enemy-death 5", 2, 2, {"note: enemy-death: only 2 living enemies"}},
        {"enemy-death", 0, 0, {"note: enemy-death: no living enemy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        world().Clear();
        events.clear();
        BuildEnemies(c.enemies);
        EXPECT_EQ(Run(c.command), c.printed);
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](auto& e) { return e.rfind("report", 0) == 0; }),
                  c.reports);
        EXPECT_EQ(static_cast<int>(plat::EnemyAI::Living().size()), c.enemies - c.reports);
    }
}

TEST_F(EnemyAITest, ConsoleRefusesABadCount) {
    BuildEnemies(1);
    for (const char* line : {"enemy-death 0", "enemy-death some", "enemy-death 1 2"}) {
        std::string error;
        eng::Console::Context ctx;
        ctx.out = [](std::string_view) {};
        EXPECT_FALSE(eng::Console::RunLine(line, ctx, error)) << line;
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(EnemyAITest, PatrolWalksTheWaypointsInTurn) {
    BuildScene(R"({"objects": [
        {"name": "A", "transform": {"position": [2, 0, 0]}},
        {"name": "B", "transform": {"position": [2, 0, 2]}},
        {"name": "E", "components": [{"type": "EnemyAI", "walkSpeed": 2,
                                      "waypoints": ["@A", "@B"]}]}]})");
    Step();
    auto& t = world().Find("E")->transform;
    Wait(0.5);
    EXPECT_NEAR(t.position().x, 1, 0.1);
    // Within half a unit of A it turns for B.
    Wait(1);
    EXPECT_GT(t.position().x, 1.4);
    EXPECT_GT(t.position().z, 0.3);
    EXPECT_EQ(world().Find("E")->GetComponent<plat::EnemyAI>()->state(),
              plat::EnemyAI::State::Patrol);
}

// An enemy facing the player sees it by ray cast and shoots; a sure hit reports the side first.
TEST_F(EnemyAITest, SeesAndShootsThePlayerReportingTheSideBeforeTheDamage) {
    BuildScene(R"({"objects": [
        {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": [0, 0, 0]},
         "components": [{"type": "CapsuleCollider", "center": [0, 1, 0]},
                        {"type": "PlayerBody", "hitPoints": 100}]},
        {"name": "E", "layer": 13, "transform": {"position": [0, 0, 8], "rotation": [0, 180, 0]},
         "components": [{"type": "EnemyAI", "hitChance": 1, "shotDamage": 10, "eyeHeight": 1,
                         "fireInterval": 1}]}]})");
    eng::Vec3 shot;
    plat::Hooks().enemyHitSide.Set("test", [&](eng::Vec3, eng::Vec3, eng::Vec3 dir) {
        events.push_back("side");
        shot = dir;
    });
    plat::Hooks().playerDamaged.Set("test", [&](plat::PlayerBody&, float amount) {
        events.push_back("damaged " + eng::FormatNumber(amount));
    });
    Step(2);
    ASSERT_EQ(events, (std::vector<std::string>{"side", "damaged 10"}));
    EXPECT_LT(shot.z, -0.99f);
    EXPECT_FLOAT_EQ(world().Find("Player")->GetComponent<plat::PlayerBody>()->hitPoints, 90);
    EXPECT_EQ(world().Find("E")->GetComponent<plat::EnemyAI>()->state(),
              plat::EnemyAI::State::Attack);
    Wait(1.05);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(EnemyAITest, AWallHidesThePlayer) {
    BuildScene(R"({"objects": [
        {"name": "Player", "tag": "Player", "layer": 11,
         "components": [{"type": "CapsuleCollider", "center": [0, 1, 0]}, {"type": "PlayerBody"}]},
        {"name": "Wall", "transform": {"position": [0, 1, 4]},
         "components": [{"type": "BoxCollider", "size": [4, 4, 0.5]}]},
        {"name": "E", "layer": 13, "transform": {"position": [0, 0, 8], "rotation": [0, 180, 0]},
         "components": [{"type": "EnemyAI", "hitChance": 1, "eyeHeight": 1}]}]})");
    Step(3);
    EXPECT_FLOAT_EQ(world().Find("Player")->GetComponent<plat::PlayerBody>()->hitPoints, 100);
    EXPECT_EQ(world().Find("E")->GetComponent<plat::EnemyAI>()->state(),
              plat::EnemyAI::State::Patrol);
}

}  // namespace platform_test
