#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/registry.h"
#include "platform/EnemyAI.h"
#include "platform/MinimapMarker.h"
#include "platform/PlayerBody.h"
#include "platform_world.h"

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
    // The player standing at the origin and an enemy "E" on layer 13 with `enemy`'s transform
    // and components.
    void BuildPlayerAndEnemy(const std::string& enemy) {
        BuildScene(R"({"objects": [
            {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": [0, 0, 0]},
             "components": [{"type": "CapsuleCollider", "center": [0, 1, 0]},
                            {"type": "PlayerBody", "hitPoints": 100}]},
            {"name": "E", "layer": 13, )" +
                   enemy + "}]}");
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
    // The body falls over and lies a while, no longer a target, then goes.
    EXPECT_TRUE(plat::EnemyAI::Living().empty());
    EXPECT_EQ(enemy->tag(), "Untagged");
    for (eng::Collider* c : enemy->GetComponentsInChildren<eng::Collider>(true))
        EXPECT_FALSE(c->enabled());
    Wait(1);
    ASSERT_TRUE(enemy);
    EXPECT_LT(std::abs(eng::Dot(enemy->transform.up(), eng::Vec3::Up())), 0.05f);
    Wait(ai->corpseTime);
    EXPECT_FALSE(enemy);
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
    BuildPlayerAndEnemy(R"("transform": {"position": [0, 0, 8], "rotation": [0, 180, 0]},
        "components": [{"type": "EnemyAI", "hitChance": 1, "shotDamage": 10, "eyeHeight": 1,
                        "fireInterval": 1}])");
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

// An enemy at aim keeps facing the player, also after something else turned it away.
TEST_F(EnemyAITest, AnEnemyAtAimTurnsBackToThePlayerAfterBeingTurnedAway) {
    BuildPlayerAndEnemy(R"("transform": {"position": [3, 0, 8], "rotation": [0, 200, 0]},
        "components": [{"type": "EnemyAI", "hitChance": 0, "eyeHeight": 1, "strafe": false}])");
    eng::Transform& e = world().Find("E")->transform;
    auto facing = [&] {
        const eng::Vec3 to = (eng::Vec3{0, 0, 0} - e.position()).Normalized();
        return eng::Dot(e.forward(), to);
    };
    Step(30);
    ASSERT_EQ(world().Find("E")->GetComponent<plat::EnemyAI>()->state(),
              plat::EnemyAI::State::Attack);
    EXPECT_GT(facing(), 0.999f);
    e.SetRotation(eng::Quat::Euler(0, 90, 0));
    ASSERT_LT(facing(), 0.5f);
    Step();
    EXPECT_GT(facing(), 0.999f);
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

// A yard with a wall between an enemy and the player, and a crate beside the wall.
constexpr const char* kWalledYard = R"({"objects": [
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
    {"name": "Wall", "transform": {"position": [0, 1.5, 0]},
     "components": [{"type": "BoxCollider", "size": [12, 3, 0.6]}]},
    {"name": "Crate", "transform": {"position": [-7, 0.6, 2]},
     "components": [{"type": "BoxCollider", "size": [1.2, 1.2, 1.2]}]},
    {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": [0, 0, 6]},
     "components": [{"type": "CharacterBody"}, {"type": "PlayerBody", "hitPoints": 1000}]},
    {"name": "E", "layer": 13, "transform": {"position": [1, 0, -6]},
     "components": [{"type": "EnemyAI", "hitChance": 0, "runSpeed": 4, "memory": 30,
                     "attackRange": 6, "hearingRange": 40},
                    {"type": "CharacterBody", "height": 1.5, "radius": 0.33,
                     "center": [0, 0.75, 0]}]}]})";

// Alerted by a shot behind a wall, the enemy paths round the wall's end instead of pressing
// against it, never stands inside it, and comes within sight and range of the player.
TEST_F(EnemyAITest, AnAlertedEnemyComesRoundTheWallToThePlayer) {
    BuildScene(kWalledYard);
    Step();
    auto* ai = world().Find("E")->GetComponent<plat::EnemyAI>();
    plat::EnemyAI::HearShot(world().Find("Player")->transform.position());
    Step();
    ASSERT_GE(ai->path().size(), 3u);  // start, round the end of the wall, goal
    bool inWall = false;
    float widest = 0;
    for (int frame = 0; frame < 60 * 12 && ai->state() != plat::EnemyAI::State::Attack; ++frame) {
        Step();
        eng::Vec3 p = ai->transform().position();
        inWall |= std::abs(p.x) < 6 && std::abs(p.z) < 0.3f;
        widest = std::max(widest, std::abs(p.x));
    }
    EXPECT_EQ(ai->state(), plat::EnemyAI::State::Attack);
    EXPECT_FALSE(inWall);
    EXPECT_GT(widest, 6);  // it went round the end
    EXPECT_GT(ai->transform().position().z, 0.3f);
}

// The player's eye, the way its shots go.
eng::Vec3 PlayerEye(eng::GameObject& player) {
    return player.transform.position() + eng::Vec3{0, 1.6f, 0};
}

// Whether the player's shots from its eye reach the enemy's chest along a lane `halfWidth` to
// either side of the straight line, as a player aiming at an enemy by a corner shoots.
bool PlayerCanShoot(eng::GameObject& player, eng::GameObject& enemy, float halfWidth) {
    eng::Vec3 from = PlayerEye(player);
    eng::Vec3 to = enemy.transform.position() + eng::Vec3{0, 1.2f, 0};
    eng::Vec3 line = to - from;
    eng::Vec3 side = eng::Vec3{line.z, 0, -line.x}.Normalized() * halfWidth;
    for (float s : {-1.0f, 0.0f, 1.0f}) {
        eng::Vec3 a = from + side * s, d = to + side * s - a;
        eng::RaycastHit hit;
        uint32_t mask = eng::kDefaultRaycastLayers & ~(1u << eng::kLayerPlayer);
        if (!eng::Physics::Raycast(a, d.Normalized(), hit, d.Length() + 0.5f, mask) ||
            hit.collider->gameObject().GetComponentInParent<plat::EnemyAI>() == nullptr)
            return false;
    }
    return true;
}

// With a long attack range the enemy that comes round the wall first glimpses the player past
// the wall's end: it must not stop there, where the player's shots strike the corner, but step
// out until it has a clear lane, and shoot from there rather than come into contact.
TEST_F(EnemyAITest, AnEnemyWhoseLineOfFireGrazesACornerStepsOutBeforeItShoots) {
    BuildScene(kWalledYard);
    Step();
    eng::GameObject* player = world().Find("Player");
    eng::GameObject* enemy = world().Find("E");
    auto* ai = enemy->GetComponent<plat::EnemyAI>();
    ai->attackRange = 20;
    plat::EnemyAI::HearShot(player->transform.position());
    int attacking = 0;
    for (int frame = 0; frame < 60 * 12 && attacking < 60; ++frame) {
        Step();
        attacking = ai->state() == plat::EnemyAI::State::Attack ? attacking + 1 : 0;
    }
    ASSERT_EQ(attacking, 60) << "it never settled to shoot";
    EXPECT_TRUE(PlayerCanShoot(*player, *enemy, 0.15f));
    EXPECT_GT(eng::Distance(enemy->transform.position(), player->transform.position()), 4);
}

// A player standing behind waist-high cover shows its head over it: the enemy sees it and shoots
// from its stand-off range instead of running round the cover into the player.
TEST_F(EnemyAITest, AnEnemyKeepsItsDistanceFromAPlayerBehindLowCover) {
    BuildScene(R"({"objects": [
        {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
        {"name": "Cover", "transform": {"position": [0, 0.6, 1]},
         "components": [{"type": "BoxCollider", "size": [3, 1.2, 0.4]}]},
        {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": [0, 0, 0]},
         "components": [{"type": "CharacterBody", "height": 1.8, "radius": 0.4,
                         "center": [0, 0.9, 0]},
                        {"type": "PlayerBody", "hitPoints": 1000}]},
        {"name": "E", "layer": 13, "transform": {"position": [0.5, 0, 14]},
         "components": [{"type": "EnemyAI", "hitChance": 1, "shotDamage": 1, "runSpeed": 4,
                         "memory": 30, "attackRange": 20, "hearingRange": 40},
                        {"type": "CharacterBody", "height": 1.5, "radius": 0.33,
                         "center": [0, 0.75, 0]}]}]})");
    Step();
    eng::GameObject* player = world().Find("Player");
    eng::GameObject* enemy = world().Find("E");
    auto* ai = enemy->GetComponent<plat::EnemyAI>();
    plat::EnemyAI::HearShot(player->transform.position());
    float nearest = 1e9f;
    for (int frame = 0; frame < 60 * 6; ++frame) {
        Step();
        nearest = std::min(
            nearest, eng::Distance(enemy->transform.position(), player->transform.position()));
    }
    EXPECT_EQ(ai->state(), plat::EnemyAI::State::Attack);
    EXPECT_GT(nearest, 10);
    EXPECT_LT(player->GetComponent<plat::PlayerBody>()->hitPoints, 1000);
}

// A player who slips out of sight is searched for where it was last seen, then forgotten.
TEST_F(EnemyAITest, ALostPlayerIsSearchedForThenTheEnemyPatrolsAgain) {
    BuildScene(kWalledYard);
    Step();
    auto* ai = world().Find("E")->GetComponent<plat::EnemyAI>();
    ai->memory = 0.5f;
    ai->searchTime = 3;
    ai->Alert({6, 0, -4});
    Wait(1);
    EXPECT_EQ(ai->state(), plat::EnemyAI::State::Search);
    Wait(3.5);
    EXPECT_EQ(ai->state(), plat::EnemyAI::State::Patrol);
}

}  // namespace platform_test
