#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "mission/mission_world.h"
#include "platform/EnemyAI.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"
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
