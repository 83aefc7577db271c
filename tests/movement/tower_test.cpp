// The watchtowers of the mission levels, climbed as a player would: from the ladder's foot a jump
// and W take the player up and onto the deck, where the gun cache is; walking back off the edge
// catches the ladder, and S brings the player down again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input.h"
#include "engine/physics.h"
#include "mission/mission_world.h"
#include "movement/playercontroller.h"
#include "platform/WeaponSet.h"
#include "state/Constants.h"

namespace movement_test {
namespace {

class TowerTest : public mission_test::MissionWorld {
protected:
    eng::GameObject& Player() { return *world().FindWithTag("Player"); }
    float Feet() { return Player().transform.position().y; }
    bool Grounded() { return Player().GetComponent<eng::CharacterBody>()->isGrounded(); }
    void Hold(float v) { eng::Input::SetAxis("Vertical", v); }
    // Runs frames until `done` or `seconds` have passed; whether it came true.
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (int i = 0; i < seconds * kFps; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // Up the tower's ladder from its foot, onto the deck past its gun cache, and down again.
    void Climb(eng::GameObject& tower) {
        eng::Transform* bottom = tower.transform.Find("Ladder/Bottom");
        ASSERT_NE(bottom, nullptr);
        const eng::Vec3 facing = tower.transform.forward();
        const float yaw = std::atan2(facing.x, facing.z) * eng::kRad2Deg;
        // In front of the ladder, facing the tower; then up to its foot on the ground.
        Player().transform.SetPosition(bottom->position() - facing * 1.5f + eng::Vec3{0, 0.05f, 0});
        Player().transform.SetEulerAngles({0, yaw, 0});
        Step(100);  // landed, and the jump interval has passed
        Hold(1);
        Step(40);
        ASSERT_TRUE(Grounded());
        auto* pc = Player().GetComponent<playercontroller>();
        EXPECT_TRUE(pc->climbladder) << "at the foot, in the ladder's volume";
        EXPECT_LT(Feet(), 0.1f) << "standing at the foot does not climb";
        eng::Input::PressButton("Jump");
        EXPECT_TRUE(RunUntil([&] { return Grounded() && Feet() > 3.9f; }, 8))
            << "up the ladder and onto the deck";
        EXPECT_NEAR(Feet(), 4, 0.05f);
        Step(30);
        EXPECT_EQ(tower.transform.Find("GunCache"), nullptr)
            << "the cache on the deck is picked up";

        // Back over the edge: the ladder catches the body, and S takes it down.
        Player().transform.SetEulerAngles({0, yaw + 180, 0});
        EXPECT_TRUE(RunUntil([&] { return pc->climbladder && !Grounded(); }, 3))
            << "caught by the ladder";
        Hold(-1);
        EXPECT_TRUE(RunUntil([&] { return Grounded() && Feet() < 0.1f; }, 6)) << "down again";
        EXPECT_LT(Feet(), 0.1f);
        Hold(0);
    }
};

TEST_F(TowerTest, EveryTowerIsClimbedToItsGunCacheAndDescended) {
    store().SetInt("PrimaryWeaponIndex", 1);
    int towers = 0;
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartMission(level, (level - 1) / 5 + 1);
        eng::GameObject* tower = world().Find("Tower1");
        if (!tower) continue;
        ++towers;
        // Nobody shoots at the climber.
        if (eng::GameObject* enemies = world().Find("Enemies")) enemies->SetActive(false);
        Climb(*tower);
    }
    EXPECT_GE(towers, 10);
}

TEST_F(TowerTest, TheSurvivalArenasTowersToo) {
    store().SetInt("PrimaryWeaponIndex", 1);
    LoadScene("MainMenu");  // the sound registry that survives into play
    Constants::sceneToLoad = 2;
    LoadScene("Survival");
    world().Find("WaveManager")->SetActive(false);  // no waves
    for (const char* name : {"Tower1", "Tower2"}) {
        SCOPED_TRACE(name);
        eng::GameObject* tower = world().Find(name);
        ASSERT_NE(tower, nullptr);
        Climb(*tower);
    }
}

}  // namespace
}  // namespace movement_test
