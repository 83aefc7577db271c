#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics.h"
#include "platform/CoverPoints.h"
#include "platform/EnemyAI.h"
#include "platform/PlayerBody.h"
#include "platform_world.h"

namespace platform_test {
namespace {

using State = plat::EnemyAI::State;

// A flat field with `cover` (more objects), the player standing at `player` and an enemy at
// `enemy` facing it, that never hits, with `enemyFields` (a JSON list's inside) for its EnemyAI.
std::string Field(const std::string& cover, const std::string& player, const std::string& enemy,
                  const std::string& enemyFields) {
    return R"({"objects": [
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},)" +
           cover + R"(
    {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": )" +
           player + R"(},
     "components": [{"type": "CharacterBody", "height": 1.8, "radius": 0.4, "center": [0, 0.9, 0]},
                    {"type": "PlayerBody", "hitPoints": 100000, "maxHitPoints": 100000}]},
    {"name": "E", "layer": 13, "transform": {"position": )" +
           enemy + R"(, "rotation": [0, 180, 0]},
     "components": [{"type": "EnemyAI", "hitChance": 0, "attackRange": 25, "searchTime": 30, )" +
           enemyFields + R"(},
                    {"type": "CharacterBody", "height": 1.5, "radius": 0.33,
                     "center": [0, 0.75, 0]}]}]})";
}

// An open yard: the player at the south end, an enemy 14 m north of it with a wall to either
// side of it to hide behind.
std::string Yard(const std::string& enemyFields) {
    return Field(R"(
    {"name": "WestBlock", "transform": {"position": [-4, 1, 14]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "EastBlock", "transform": {"position": [4, 1, 14]},
     "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},)",
                 "[0, 0, 0]", "[0, 0, 14]", R"("memory": 30)" + enemyFields);
}

class EnemyFightingTest : public PlatformWorld {
protected:
    plat::EnemyAI& Enemy() { return *world().Find("E")->GetComponent<plat::EnemyAI>(); }
    eng::GameObject& Player() { return *world().Find("Player"); }
    eng::Vec3 PlayerEye() { return Player().transform.position() + eng::Vec3{0, 1.6f, 0}; }
    // Whether the player's eye sees the enemy's chest past the level (characters aside).
    bool PlayerSeesChest() {
        return !plat::CoverPoints::Covers(PlayerEye(), Enemy().transform().position(), 1.2f);
    }
    // The player fires a shot straight at the enemy's chest.
    void ShootAtEnemy() {
        eng::Vec3 to = Enemy().transform().position() + eng::Vec3{0, 1.2f, 0} - PlayerEye();
        plat::EnemyAI::HearShot(PlayerEye(), to.Normalized());
    }
};

// Under the player's fire in the open, the enemy runs behind cover out of the player's line of
// fire, and comes out to fight again when the fire stops.
TEST_F(EnemyFightingTest, UnderFireItTakesCoverAndComesOutAgain) {
    BuildScene(Yard(""));
    Step(10);
    ASSERT_EQ(Enemy().state(), State::Attack);
    ASSERT_TRUE(PlayerSeesChest());
    bool hidden = false;
    for (int frame = 0; frame < 5 * kFps && !hidden; ++frame) {
        if (frame % 10 == 0) ShootAtEnemy();
        Step();
        hidden = Enemy().state() == State::Cover && !PlayerSeesChest();
    }
    ASSERT_TRUE(hidden);
    eng::Vec3 at;
    ASSERT_TRUE(Enemy().HasCoverPoint(at));
    EXPECT_GT(std::abs(at.x), 3) << "behind one of the blocks";
    // Fire stops: after a while it peeks out and shoots from the open again.
    bool back = false;
    for (int frame = 0; frame < 6 * kFps && !back; ++frame) {
        Step();
        back = Enemy().state() == State::Attack;
    }
    EXPECT_TRUE(back);
}

// Its magazine empty, it breaks off to reload (behind cover) and shoots on afterwards.
TEST_F(EnemyFightingTest, AnEmptyMagazineBreaksOffTheFightForTheReload) {
    BuildScene(Yard(R"(, "magazine": 3, "reloadTime": 2, "fireInterval": 0.5)"));
    int shots = 0;
    plat::Hooks().enemyHitSide.Set("test", [&](eng::Vec3, eng::Vec3, eng::Vec3) { ++shots; });
    Enemy().hitChance = 1;
    double reloadFrom = -1, reloadTo = -1;
    int shotsBefore = -1, atReload = 0;
    bool was = false;
    for (int frame = 0; frame < 8 * kFps; ++frame) {
        Step();
        const bool now = Enemy().reloading();
        if (now && !was) {
            atReload = shots;
            if (reloadFrom < 0) reloadFrom = eng::Time::time(), shotsBefore = shots;
        }
        if (!now && was && reloadTo < 0) reloadTo = eng::Time::time();
        if (now) EXPECT_EQ(shots, atReload) << "no shot while reloading";
        was = now;
    }
    ASSERT_GE(reloadFrom, 0);
    EXPECT_EQ(shotsBefore, 3);
    EXPECT_NEAR(reloadTo - reloadFrom, 2, 0.1);
    EXPECT_GT(shots, 3);
}

// In the open it steps from side to side while it shoots, keeping its distance.
TEST_F(EnemyFightingTest, ItStrafesWhileItShootsInTheOpen) {
    BuildScene(Yard(""));
    float west = 0, east = 0, nearest = 1e9f, farthest = 0;
    for (int frame = 0; frame < 6 * kFps; ++frame) {
        Step();
        const eng::Vec3 p = Enemy().transform().position();
        west = std::min(west, p.x), east = std::max(east, p.x);
        const float d = eng::Distance(p, Player().transform.position());
        nearest = std::min(nearest, d), farthest = std::max(farthest, d);
    }
    EXPECT_EQ(Enemy().state(), State::Attack);
    EXPECT_LT(west, -0.5f);
    EXPECT_GT(east, 0.5f);
    EXPECT_GT(nearest, 12.5f);
    EXPECT_LT(farthest, 15.5f);
}

// A player who stays behind a wall is not waited out in front of it: the enemy works round to
// a place that sees the player past the wall's end.
TEST_F(EnemyFightingTest, APlayerWhoStaysBehindOneCoverIsFlanked) {
    BuildScene(Field(R"(
    {"name": "Wall", "transform": {"position": [0, 1.5, 2]},
     "components": [{"type": "BoxCollider", "size": [8, 3, 0.6]}]},)",
                     "[7, 0, 0]", "[0, 0, 16]",
                     R"("memory": 4, "flankAfter": 3, "strafe": false)"));
    Step(30);
    ASSERT_EQ(Enemy().state(), State::Attack);
    // The player ducks behind the wall and stays there.
    Player().transform.SetPosition({0, 0, 0});
    Step(30);
    EXPECT_LT(eng::Distance(Enemy().transform().position(), {0, 0, 16}), 1) << "it holds";
    bool flanked = false, attacked = false;
    for (int frame = 0; frame < 20 * kFps && !attacked; ++frame) {
        Step();
        flanked |= Enemy().state() == State::Flank;
        attacked = flanked && Enemy().state() == State::Attack;
    }
    EXPECT_TRUE(flanked);
    EXPECT_TRUE(attacked);
    EXPECT_GT(std::abs(Enemy().transform().position().x), 4) << "round the wall's end";
}

// Gunfire carries farther than 30 m, explosions farther still; what is too far is not heard.
TEST_F(EnemyFightingTest, NoisesAreHeardByLoudnessAndDistance) {
    struct Case {
        float distance;
        float loudness;
        bool heard;
    } cases[] = {
        {40, plat::EnemyAI::kShotLoudness, true},
        {55, plat::EnemyAI::kShotLoudness, false},
        {80, plat::EnemyAI::kExplosionLoudness, true},
        {100, plat::EnemyAI::kExplosionLoudness, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("noise at " + std::to_string(c.distance) + " m");
        world().Clear();
        BuildScene(R"({"objects": [
            {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": [0, 0, -200]},
             "components": [{"type": "CapsuleCollider", "center": [0, 1, 0]}, {"type": "PlayerBody"}]},
            {"name": "E", "layer": 13, "components": [{"type": "EnemyAI"}]}]})");
        Step();
        plat::EnemyAI::HearNoise({c.distance, 0, 0}, c.loudness);
        Step();
        EXPECT_EQ(Enemy().state() == State::Chase, c.heard);
    }
}

}  // namespace
}  // namespace platform_test
