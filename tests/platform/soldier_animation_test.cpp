// The soldier model's limb animation, driven by the enemy it belongs to: legs that swing with
// its speed, a gun carried low until it attacks, a kick at each shot, and limbs that go limp
// when it dies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/EnemyAI.h"
#include "platform/PlayerBody.h"
#include "platform/SoldierAnimation.h"
#include "platform_world.h"

namespace platform_test {
namespace {

class SoldierAnimationTest : public PlatformWorld {
protected:
    void SetUp() override {
        PlatformWorld::SetUp();
        // An enemy as the levels make them, far from a player it cannot see.
        BuildScene(R"({"objects": [
  {"name": "Player", "tag": "Player", "transform": {"position": [0, 0, -200]},
   "components": [{"type": "PlayerBody"}]},
  {"name": "Enemy", "tag": "Flesh", "components": [{"type": "EnemyAI", "corpseTime": 30}],
   "children": [{"name": "Body", "template": "Models/Soldier"},
                {"name": "Gun", "template": "Models/Guns/SMG",
                 "transform": {"position": [0.22, 1.25, 0.38]}}]}]})");
        Step();
        ai = world().Find("Enemy")->GetComponent<plat::EnemyAI>();
        ai->SetEnabled(false);  // it stands or goes where the test puts it
        anim = world().Find("Body")->GetComponent<plat::SoldierAnimation>();
        ASSERT_NE(anim, nullptr);
    }
    // Walks the enemy forward at `speed` for `seconds`, recording the hips' swing.
    void Walk(float speed, float seconds) {
        lowest = highest = 0;
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            eng::Transform& t = ai->transform();
            t.SetPosition(t.position() + eng::Vec3{0, 0, speed / kFps});
            Step();
            lowest = std::min(lowest, anim->legSwing());
            highest = std::max(highest, anim->legSwing());
        }
    }
    float GunPitch() { return world().Find("Gun")->transform.localRotation.EulerAngles().x; }
    plat::EnemyAI* ai = nullptr;
    plat::SoldierAnimation* anim = nullptr;
    float lowest = 0, highest = 0;
};

TEST_F(SoldierAnimationTest, TheLegsSwingWithTheSpeedAndRestWhenItStands) {
    Walk(1.8f, 2);
    EXPECT_NEAR(anim->speed(), 1.8f, 0.1f);
    const float walking = highest - lowest;
    EXPECT_GT(walking, 30);  // both ways
    Walk(4, 2);
    EXPECT_GT(highest - lowest, walking + 15) << "a run swings further than a walk";
    // The two legs swing against each other.
    auto pitch = [&](const char* hip) {
        float x = world().Find(hip)->transform.localRotation.EulerAngles().x;
        return x > 180 ? x - 360 : x;
    };
    EXPECT_LT(pitch("HipL") * pitch("HipR"), 0.01f);
    Walk(0, 1);
    EXPECT_LT(std::fabs(anim->legSwing()), 1);
    EXPECT_LT(anim->speed(), 0.05f);
}

TEST_F(SoldierAnimationTest, TheGunIsCarriedLowKicksAtEachShotAndDropsWhenItDies) {
    Step(10);
    const float low = anim->armPitch();
    EXPECT_NEAR(low, anim->lowReady, 0.5f);
    // The gun turns with the arms, about the shoulders.
    EXPECT_NEAR(GunPitch(), low, 0.5f);
    ai->ShootAt(*plat::PlayerBody::Find());
    Step();
    EXPECT_LT(anim->armPitch(), low - anim->recoil * 0.5f) << "kicked up by the shot";
    Step(20);
    EXPECT_NEAR(anim->armPitch(), low, 0.5f) << "and back";
    ai->Die();
    Step(60);
    EXPECT_NEAR(anim->armPitch(), low + 60, 1) << "limp";
}

// A soldier that has stood still long enough holds its pose without posing it again each
// frame; a change to what the pose is made from still shows at once.
TEST_F(SoldierAnimationTest, ASoldierStandingStillStillFollowsWhatItsPoseIsMadeOf) {
    Walk(1.8f, 1);
    Walk(0, 12);  // the stride has died away to nothing
    ASSERT_LT(anim->speed(), 1e-30f);
    anim->lowReady = 50;
    Step();
    EXPECT_NEAR(anim->armPitch(), 50, 0.01f);
    EXPECT_NEAR(GunPitch(), 50, 0.5f) << "the gun turns with the arms";
    Walk(1.8f, 1);
    EXPECT_GT(highest - lowest, 20) << "and it walks again";
}

}  // namespace
}  // namespace platform_test
