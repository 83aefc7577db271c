// The ladders of the mission levels and of the survival arena's watchtowers, climbed as a player
// would: from the ladder's foot a jump and W take the player up and onto the roof or deck (the
// towers' gun cache is picked up there); walking back off the edge catches the ladder, and S
// brings the player down again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/physics.h"
#include "mission/mission_world.h"
#include "movement/LadderFps.h"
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

    // Up a ladder from its foot and onto what it leads to, and down again. The ladder object
    // faces away from its wall: the climber faces the wall. With `cache`, the gun cache up there
    // is walked over and picked up.
    void Climb(eng::GameObject& ladder, const char* cache = nullptr) {
        eng::Transform* bottom = ladder.transform.Find("Bottom");
        eng::Transform* top = ladder.transform.Find("Top");
        ASSERT_NE(bottom, nullptr);
        ASSERT_NE(top, nullptr);
        const float height = top->position().y;
        const eng::Vec3 facing = -ladder.transform.forward();
        const float yaw = std::atan2(facing.x, facing.z) * eng::kRad2Deg;
        // In front of the ladder, facing the wall; then up to its foot on the ground.
        Player().transform.SetPosition(bottom->position() - facing * 1.5f + eng::Vec3{0, 0.05f, 0});
        Player().transform.SetEulerAngles({0, yaw, 0});
        Step(100);  // landed, and the jump interval has passed
        Hold(1);
        Step(40);
        ASSERT_TRUE(Grounded());
        auto* pc = Player().GetComponent<playercontroller>();
        EXPECT_TRUE(pc->climbladder) << "at the foot, in the ladder's volume";
        EXPECT_LT(Feet(), bottom->position().y + 0.1f) << "standing at the foot does not climb";
        eng::Input::PressButton("Jump");
        EXPECT_TRUE(RunUntil([&] { return Grounded() && Feet() > height - 0.1f; }, 12))
            << "up the ladder and onto the top";
        EXPECT_NEAR(Feet(), height, 0.05f);
        Step(30);
        if (cache) {
            EXPECT_EQ(ladder.transform.parent()->Find(cache), nullptr)
                << "the cache on the deck is picked up";
        }

        // Back over the edge: the ladder catches the body, and S takes it down.
        Player().transform.SetEulerAngles({0, yaw + 180, 0});
        EXPECT_TRUE(RunUntil([&] { return pc->climbladder && !Grounded(); }, 3))
            << "caught by the ladder";
        Hold(-1);
        EXPECT_TRUE(
            RunUntil([&] { return Grounded() && Feet() < bottom->position().y + 0.1f; }, 10))
            << "down again";
        EXPECT_LT(Feet(), bottom->position().y + 0.1f);
        Hold(0);
    }

    // Starts every level in turn, a gun chosen and nobody there to shoot at the climber, and
    // calls `visit(level)` in each.
    template <class Visit>
    void InEveryLevel(Visit visit) {
        store().SetInt("PrimaryWeaponIndex", 1);
        for (int level = 1; level <= 20; ++level) {
            StartMission(level, (level - 1) / 5 + 1);
            if (eng::GameObject* enemies = world().Find("Enemies")) enemies->SetActive(false);
            visit(level);
        }
    }

    // Every ladder of the scene: the objects with a LadderFps.
    std::vector<eng::GameObject*> Ladders() {
        std::vector<eng::GameObject*> out;
        for (LadderFps* l : world().FindObjectsOfType<LadderFps>())
            out.push_back(&l->gameObject());
        return out;
    }
};

TEST_F(TowerTest, EveryLadderOfEveryLevelIsClimbedAndDescended) {
    int ladders = 0;
    InEveryLevel([&](int level) {
        for (eng::GameObject* ladder : Ladders()) {
            SCOPED_TRACE("level " + std::to_string(level) + " " +
                         ladder->transform.parent()->gameObject().name);
            ++ladders;
            Climb(*ladder);
        }
    });
    EXPECT_GE(ladders, 20);
}

// Every outside stair of every level is walked up from its foot to its top, as a player would.
TEST_F(TowerTest, EveryStairOfEveryLevelIsWalkedUp) {
    int stairs = 0;
    InEveryLevel([&](int level) {
        std::vector<eng::BoxCollider*> ramps;
        for (eng::BoxCollider* box : world().FindObjectsOfType<eng::BoxCollider>()) {
            const std::string& name = box->gameObject().name;
            if (name == "Stair" || name == "Ramp") ramps.push_back(box);
        }
        for (eng::BoxCollider* ramp : ramps) {
            SCOPED_TRACE("level " + std::to_string(level) + " " +
                         ramp->transform().parent()->gameObject().name + " " +
                         ramp->gameObject().name);
            ++stairs;
            // Up the slope: the ramp's forward, flattened; its top end half its length ahead.
            const eng::Vec3 up = ramp->transform().forward();
            eng::Vec3 flat{up.x, 0, up.z};
            flat = flat.Normalized();
            const float half = ramp->size.z / 2;
            const eng::Vec3 low = ramp->transform().position() - up * half;
            const eng::Vec3 high = ramp->transform().position() + up * half;
            const eng::Vec3 foot{low.x - flat.x * 1.2f, 0.05f, low.z - flat.z * 1.2f};
            Player().transform.SetPosition(foot);
            Player().transform.SetEulerAngles({0, std::atan2(flat.x, flat.z) * eng::kRad2Deg, 0});
            Step(30);
            Hold(1);
            EXPECT_TRUE(RunUntil([&] { return Grounded() && Feet() > high.y - 0.1f; }, 8))
                << "the walk up ends at height " << Feet();
            Hold(0);
        }
    });
    EXPECT_GE(stairs, 20);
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
        eng::Transform* ladder = tower->transform.Find("Ladder");
        ASSERT_NE(ladder, nullptr);
        Climb(ladder->gameObject(), "GunCache");
    }
}

}  // namespace
}  // namespace movement_test
