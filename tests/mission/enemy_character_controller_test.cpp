/*
 * Checks what becomes of an enemy's gun when the enemy dies: a pickup item takes the place of the
 * gun model, or nothing is dropped when there is no model. The fixture registers the item
 * template, then a test builds its scene from JSON, runs a frame and triggers the drop through the
 * enemy's death or by a direct call. The outcome is read from the WeaponPickup objects found in
 * the world.
 */
#include <gtest/gtest.h>

#include "engine/world.h"
#include "mission/EnemyCharacterController.h"
#include "mission_world.h"
#include "platform/EnemyAI.h"
#include "platform/WeaponSet.h"
#include "state/Constants.h"

namespace mission_test {
namespace {

class EnemyGunTest : public MissionWorld {
protected:
    void SetUp() override {
        MissionWorld::SetUp();
        // The scenes below name this template in gunItem, so it has to be registered before they
        // are built.
        eng::SceneBuilder::DefineTemplate(
            "MissionTest/GunItem",
            R"({"name": "GunItem", "components": [{"type": "WeaponPickup", "weaponNumber": 5}]})");
    }
};

TEST_F(EnemyGunTest, ADeadEnemyLeavesItsGunWhereItWasAndTheItemOutlivesTheBody) {
    BuildScene(R"({"objects": [
      {"name": "Enemy", "tag": "Flesh",
       "transform": {"position": [4, 0, 2], "rotation": [0, 90, 0]},
       "components": [{"type": "EnemyAI"},
         {"type": "EnemyCharacterController", "gunItem": "MissionTest/GunItem",
          "gunObj": "@Enemy/Gun"}],
       "children": [{"name": "Gun", "transform": {"position": [0.2, 1.2, 0.4],
                     "rotation": [10, 0, 0]}}]}]})");
    Step();
    eng::GameObject* enemy = world().Find("Enemy");
    eng::GameObject* gun = world().Find("Gun");
    // Taken before the death and in world space: the offset (0.2, 1.2, 0.4) under an enemy at (4,
    // 0, 2) turned 90 degrees gives (4.4, 1.2, 1.8). An item placed by the local offset would fail
    // the distance check.
    const eng::Vec3 where = gun->transform.position();
    const eng::Quat turned = gun->transform.rotation();
    eng::Ref<eng::GameObject> body(enemy);

    enemy->GetComponent<plat::EnemyAI>()->Die();
    enemy->GetComponent<plat::EnemyAI>()->Die();  // the kit reports a death once
    eng::GameObject* item = world().Find("GunItem(Clone)");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(world().FindObjectsOfType<plat::WeaponPickup>().size(), 1u);
    EXPECT_FALSE(gun->activeSelf());
    EXPECT_EQ(item->transform.parent(), nullptr);
    EXPECT_LT(eng::Distance(item->transform.position(), where), 1e-4f);
    const eng::Quat q = item->transform.rotation();
    // A quaternion and its negation are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(q.x * turned.x + q.y * turned.y + q.z * turned.z + q.w * turned.w), 1,
                1e-4);

    Wait(enemy->GetComponent<plat::EnemyAI>()->corpseTime + 0.1);
    EXPECT_FALSE(body);
    eng::Ref<eng::GameObject> left(item);
    EXPECT_TRUE(left);
}

TEST_F(EnemyGunTest, AnEnemyWithoutAGunModelDropsNothing) {
    BuildScene(R"({"objects": [
      {"name": "Enemy", "tag": "Flesh", "components": [{"type": "EnemyAI"},
         {"type": "EnemyCharacterController", "gunItem": "MissionTest/GunItem"}]}]})");
    Step();
    // Discards what building the scene logged, so the loop below judges the death alone.
    ClearTrace();
    world().Find("Enemy")->GetComponent<plat::EnemyAI>()->Die();
    Step();
    EXPECT_EQ(world().FindObjectsOfType<plat::WeaponPickup>().size(), 0u);
    for (auto& e : trace()) {
        EXPECT_FALSE(e.starts_with("log error:")) << e;
        EXPECT_FALSE(e.starts_with("log warning:")) << e;
    }
}

// The gun model may go before its enemy dies (a blast took it); the death still goes through.
TEST_F(EnemyGunTest, AGunModelAlreadyDestroyedIsSkipped) {
    BuildScene(R"({"objects": [
      {"name": "Enemy", "tag": "Flesh", "components": [{"type": "EnemyAI"},
         {"type": "EnemyCharacterController", "gunItem": "MissionTest/GunItem",
          "gunObj": "@Enemy/Gun"}],
       "children": [{"name": "Gun"}]}]})");
    Step();
    eng::Destroy(world().Find("Gun"));
    Step();
    auto* drop = world().Find("Enemy")->GetComponent<EnemyCharacterController>();
    // Called directly rather than through Die, so droppedGun can be read right after the skipped
    // drop.
    drop->DropGun();
    EXPECT_EQ(drop->droppedGun(), nullptr);
    EXPECT_EQ(world().FindObjectsOfType<plat::WeaponPickup>().size(), 0u);
}

}  // namespace
}  // namespace mission_test
