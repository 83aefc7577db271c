#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/time.h"
#include "mission/mission_world.h"
#include "platform/EnemyAI.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"
#include "state/Constants.h"
#include "support/test_world.h"
#include "survival/survival_world.h"

namespace autoplay_test {
namespace {

class AutoPlayerTest : public mission_test::MissionWorld {
protected:
    AutoPlayer& Attach() {
        plat::PlayerBody* body = plat::PlayerBody::Find();
        EXPECT_NE(body, nullptr);
        return *body->gameObject().AddComponent<AutoPlayer>();
    }
    // Whether the camera has a clear line to some living enemy's chest.
    static bool AnEnemyInSight() {
        const eng::Vec3 eye = eng::Camera::main()->transform().position();
        for (plat::EnemyAI* e : plat::EnemyAI::Living()) {
            const eng::Vec3 to = e->transform().position() + eng::Vec3{0, 1.2f, 0} - eye;
            const float d = to.Length();
            const plat::EnemyAI* want = e;
            if (eng::Physics::FirstHitIs(
                    eye, to / d, d + 0.5f, eng::kDefaultRaycastLayers & ~(1u << eng::kLayerPlayer),
                    [&](const eng::Collider& c) {
                        return c.gameObject().GetComponentInParent<plat::EnemyAI>() == want;
                    }))
                return true;
        }
        return false;
    }
};

// Played as a person would: the view never turns faster than a hand turns it, the first shot
// comes a reaction time after the first enemy came into sight, and level 1 is cleared.
TEST_F(AutoPlayerTest, PlaysLevelOneWithAHumansTurnRateAndReaction) {
    store().SetInt("PrimaryWeaponIndex", 1);
    StartMission(1, 1);
    AutoPlayer& player = Attach();
    eng::Transform& body = player.transform();
    double firstSight = -1, firstShot = -1;
    float fastest = 0;
    float yaw = body.rotation().EulerAngles().y;
    for (int frame = 0; frame < 120 * kFps && !manager()->clearStarted(); ++frame) {
        Step();
        const double now = eng::Time::time();
        float turned = std::fabs(body.rotation().EulerAngles().y - yaw);
        if (turned > 180) turned = 360 - turned;
        yaw = body.rotation().EulerAngles().y;
        fastest = std::max(fastest, turned * kFps);
        if (firstSight < 0 && AnEnemyInSight()) firstSight = now;
        if (firstShot < 0 && player.shots() > 0) firstShot = now;
    }
    EXPECT_TRUE(manager()->clearStarted());
    EXPECT_FALSE(manager()->failStarted());
    EXPECT_LE(fastest, player.turnRate * 1.01f);
    ASSERT_GE(firstSight, 0);
    ASSERT_GE(firstShot, 0);
    EXPECT_GE(firstShot - firstSight, player.reactionTime - 0.1f - 1.0f / kFps);
}

// Hurt in the open with an enemy shooting at it, it falls back to where that enemy cannot see it
// and stays there while its health comes back.
TEST_F(AutoPlayerTest, FallsBackOutOfSightToRegenerate) {
    store().SetInt("PrimaryWeaponIndex", 1);
    StartMission(1, 1);
    AutoPlayer& player = Attach();
    plat::PlayerBody* body = plat::PlayerBody::Find();
    // Into the fight first, then badly hurt.
    for (int frame = 0; frame < 60 * kFps && std::string(player.activity()) != "fight"; ++frame)
        Step();
    ASSERT_STREQ(player.activity(), "fight");
    body->hitPoints = 0.3f * body->maxHitPoints;
    bool hidden = false;
    for (int frame = 0; frame < 10 * kFps && !hidden; ++frame) {
        Step();
        hidden = !AnEnemyInSight() && std::string(player.activity()) == "cover" &&
                 !plat::EnemyAI::Living().empty();
    }
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(body->dead());
}

// The player, `height` up at the origin facing north, with a rifle that does `damage` a shot
// and has `rounds` rounds, and the self-playing player on it.
std::string ArmedPlayer(float height, float damage, int rounds = 900) {
    return R"(
    {"name": "FPS Weapons", "components": [{"type": "WeaponSet", "firstWeapon": 1,
        "weaponOrder": [null, "@FPS Weapons/Rifle"]}],
     "children": [{"name": "Rifle", "components": [{"type": "Weapon", "carried": true,
                   "magazine": 30, "ammo": )" +
           std::to_string(rounds - std::min(rounds, 30)) + R"(, "clip": )" +
           std::to_string(std::min(rounds, 30)) + R"(, "damage": )" + std::to_string(damage) +
           R"(}]}]},
    {"name": "Player", "tag": "Player", "layer": 11,
     "transform": {"position": [0, )" +
           std::to_string(height) + R"(, 0]},
     "components": [{"type": "CharacterBody", "height": 1.8, "radius": 0.4, "center": [0, 0.9, 0]},
                    {"type": "PlayerBody", "hitPoints": 100, "maxHitPoints": 100,
                     "weaponRoot": "@FPS Weapons"},
                    {"type": "playercontroller", "mycamera": "@Player/Eye"},
                    {"type": "playerrotate", "viewCamera": "@Player/Eye"},
                    {"type": "AutoPlayer", "seed": 7}],
     "children": [{"name": "Eye", "transform": {"position": [0, 1.6, 0]}}]},)";
}

// A walkway 3 m up and 2 m wide running north, the player on it, and an enemy on the ground
// north of it that stands in the open and cannot hit (`width`: the walkway's width, or a
// wide deck).
std::string Walkway(float width) {
    return R"({"objects": [
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
    {"name": "Walkway", "transform": {"position": [0, 1.5, 0]},
     "components": [{"type": "BoxCollider", "size": [)" +
           std::to_string(width) + R"(, 3, 10]}]},)" + ArmedPlayer(3, 0) + R"(
    {"name": "E", "layer": 13, "transform": {"position": [0, 0, 16], "rotation": [0, 180, 0]},
     "components": [{"type": "EnemyAI", "hitChance": 0, "hitPoints": 100000, "memory": 30,
                     "useCover": false, "strafe": false},
                    {"type": "CharacterBody", "height": 1.5, "radius": 0.33,
                     "center": [0, 0.75, 0]}]}]})";
}

// The width of the walkway under the player.
class AutoPlayerFootingTest : public testing_support::TestWorld,
                              public testing::WithParamInterface<float> {};

// Trading shots on a narrow walkway it stands its ground instead of side-stepping off the edge;
// on a wide deck it still steps from side to side.
TEST_P(AutoPlayerFootingTest, ItSideStepsOnlyWhereTheGroundGoesOn) {
    const float width = GetParam();
    BuildScene(Walkway(width));
    eng::GameObject& player = *world().Find("Player");
    auto& autoPlayer = *player.GetComponent<AutoPlayer>();
    float lowest = 1e9f, west = 0, east = 0;
    for (int frame = 0; frame < 8 * kFps; ++frame) {
        Step();
        const eng::Vec3 p = player.transform.position();
        lowest = std::min(lowest, p.y);
        west = std::min(west, p.x), east = std::max(east, p.x);
    }
    EXPECT_STREQ(autoPlayer.activity(), "fight");
    EXPECT_GT(autoPlayer.shots(), 0);
    EXPECT_GT(lowest, 2.9f) << "still up on the walkway";
    if (width > 10) EXPECT_GT(east - west, 1.0f) << "side steps on the wide deck";
}

INSTANTIATE_TEST_SUITE_P(Widths, AutoPlayerFootingTest, testing::Values(2.0f, 12.0f));

class AutoPlayerTargetTest : public testing_support::TestWorld {};

// Sent to blow up a mission target that stands 8 m in front of it, with a drum beside it, it
// backs off out of both blasts before its first shot, and lives through the explosion.
TEST_F(AutoPlayerTargetTest, ItShootsATargetOnlyFromOutsideItsBlast) {
    BuildScene(R"({"objects": [
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},)" +
               ArmedPlayer(0, 30) + R"(
    {"name": "Radar", "template": "Targets/Radar", "transform": {"position": [0, 0, 8]}},
    {"name": "Drum", "template": "Props/ExplosiveDrum",
     "transform": {"position": [0, 0.45, 4.4]}}]})");
    Constants::allTargetsDestroyed = false;
    eng::GameObject& player = *world().Find("Player");
    auto& autoPlayer = *player.GetComponent<AutoPlayer>();
    auto* body = player.GetComponent<plat::PlayerBody>();
    const eng::Vec3 target{0, 0, 8};
    float atFirstShot = -1;
    for (int frame = 0; frame < 30 * kFps && world().Find("Radar"); ++frame) {
        Step();
        if (atFirstShot < 0 && autoPlayer.shots() > 0)
            atFirstShot = eng::Distance(player.transform.position(), target);
    }
    Step(kFps);
    ASSERT_GE(atFirstShot, 0) << "it shot at the target";
    EXPECT_GE(atFirstShot, autoPlayer.targetStandOff - 0.5f);
    EXPECT_EQ(world().Find("Radar"), nullptr) << "the target blew up";
    EXPECT_FALSE(body->dead());
}

// With every round spent it does not stand aiming an empty gun at the target in front of it:
// it walks to the gun that lies farther off behind it and picks it up.
TEST_F(AutoPlayerTargetTest, WithEveryGunEmptyItFetchesAGunFirst) {
    BuildScene(R"({"objects": [
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},)" +
               ArmedPlayer(0, 30, 0) + R"(
    {"name": "Radar", "template": "Targets/Radar", "transform": {"position": [0, 0, 12]}},
    {"name": "Gun", "transform": {"position": [0, 0.4, -25]},
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.8, 0.8, 1.2]},
                    {"type": "WeaponPickup", "weaponNumber": 1, "ammo": 30}]}]})");
    Constants::allTargetsDestroyed = false;
    for (int frame = 0; frame < 30 * kFps && world().Find("Gun"); ++frame)
        Step();
    EXPECT_EQ(world().Find("Gun"), nullptr) << "the gun was picked up";
    EXPECT_GT(plat::WeaponSet::Find()->WeaponAt(1)->TotalAmmo(), 0);
}

// In the survival arena with no waves: the player at the start with the gun `gun` (and the
// pistol), one enemy that neither moves nor hits standing `distance` m north in the open.
class AutoPlayerArenaTest : public survival_test::SurvivalWorld {
protected:
    AutoPlayer& Arm(int gun, float distance) {
        store().SetInt("PlayerLock" + std::to_string(gun - 1), 1);
        store().SetInt("PrimaryWeaponIndex", gun);
        store().SetInt("SecondaryWeaponIndex", 1);
        StartSurvival();
        world().Destroy(world().Find("WaveManager"));
        Step();
        if (distance > 0) {
            eng::GameObject* e =
                world().Instantiate(eng::TemplateRef{"Survival/Enemy"}, {0, 0, distance - 2},
                                    eng::Quat::Euler(0, 180, 0));
            auto* ai = e->GetComponent<plat::EnemyAI>();
            ai->hunt = ai->strafe = ai->useCover = false;
            ai->hitChance = 0;
            ai->walkSpeed = ai->runSpeed = 0;
            ai->hitPoints = 1e6f;
            enemy_ = e;
        }
        plat::PlayerBody* body = plat::PlayerBody::Find();
        body->transform().SetPosition({0, 0.05f, -2});
        return *body->gameObject().AddComponent<AutoPlayer>();
    }
    float Distance() {
        return eng::Distance(enemy_->transform.position(),
                             plat::PlayerBody::Find()->transform().position());
    }
    eng::Ref<eng::GameObject> enemy_;
};

// A gun that tells by its volume of fire is fought with from near; a rifle from where it stands.
TEST_F(AutoPlayerArenaTest, ClosesInWithASpreadGunAndHoldsWithARifle) {
    struct Case {
        int gun;
        const char* name;
        bool closes;
    };
    for (const Case& c : {Case{3, "SMG", true}, Case{9, "light machine gun", true},
                          Case{5, "assault rifle", false}}) {
        SCOPED_TRACE(c.name);
        AutoPlayer& player = Arm(c.gun, 26);
        float nearest = Distance();
        for (int frame = 0; frame < 10 * kFps; ++frame) {
            Step();
            nearest = std::min(nearest, Distance());
        }
        EXPECT_GT(player.shots(), 10);
        if (c.closes)
            EXPECT_LT(nearest, 16);
        else
            EXPECT_GT(nearest, 22);
        TearDown();
        SetUp();
    }
}

// A player with cash buys medikits in the shop before a fight, up to two carried and as far as
// the cash goes, and uses one when badly hurt.
TEST_F(AutoPlayerArenaTest, BuysMedikitsWithItsCashAndUsesOneWhenLow) {
    struct Case {
        int cash, carried, bought;
    };
    for (const Case& c : {Case{3000, 0, 2}, Case{1600, 0, 1}, Case{1000, 0, 0}, Case{3000, 1, 1},
                          Case{9000, 2, 0}}) {
        SCOPED_TRACE(std::to_string(c.cash) + " cash, " + std::to_string(c.carried) + " carried");
        Arm(1, 0);
        store().SetInt("TotalCash", c.cash);
        store().SetInt("TotalMedikits", c.carried);
        const std::vector<std::string> printed = Console("autoplay 0.5");
        ASSERT_FALSE(printed.empty());
        EXPECT_NE(printed.back().find(" bought=" + std::to_string(c.bought) + " "),
                  std::string::npos)
            << printed.back();
        EXPECT_EQ(store().GetInt("TotalMedikits"), c.carried + c.bought);
        EXPECT_EQ(store().GetInt("TotalCash"), c.cash - (c.bought == 2   ? 2500
                                                         : c.bought == 1 ? 1500
                                                                         : 0));
        EXPECT_EQ(eng::Time::timeScale(), 1) << "the shop closed and play goes on";
        TearDown();
        SetUp();
    }
    AutoPlayer& player = Arm(1, 0);
    store().SetInt("TotalMedikits", 1);
    plat::PlayerBody* body = plat::PlayerBody::Find();
    body->hitPoints = 20;
    Wait(2);
    EXPECT_EQ(store().GetInt("TotalMedikits"), 0);
    EXPECT_EQ(player.record().medikits, 1);
    EXPECT_GE(body->hitPoints, 50);
}

// Out of rounds with waves still to come, it goes to a stocked ammunition crate and takes from
// it rather than facing the enemy with an empty gun.
TEST_F(AutoPlayerArenaTest, OutOfRoundsItFetchesThemFromACrate) {
    AutoPlayer& player = Arm(1, 20);
    plat::Weapon* pistol = plat::WeaponSet::Find()->WeaponAt(1);
    pistol->clip = pistol->ammo = 0;
    for (int frame = 0; frame < 20 * kFps && pistol->TotalAmmo() == 0; ++frame)
        Step();
    EXPECT_GT(pistol->TotalAmmo(), 0);
    EXPECT_TRUE(Traced("log info: ammunition resupplied"));
    EXPECT_EQ(player.shots(), 0);
}

}  // namespace
}  // namespace autoplay_test
