/*
 * Checks what happens to things that are hit: damage is passed on or scaled, props break, fall or
 * explode, and objects are removed or recycled. Each test builds a small scene from JSON, steps
 * once so its components are running, then finds objects by name and calls their methods directly,
 * without any weapon. Effects such as lost hit points or a spawned replacement are checked
 * straight after the call, while destroyed objects are checked after another step. An eng::Ref is
 * taken beforehand for those, as it turns false once its object is gone, where a plain pointer
 * would dangle.
 */
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "platform/DamageReceivers.h"
#include "platform/EnemyAI.h"
#include "platform/MinimapMarker.h"
#include "platform/ObjectPool.h"
#include "platform/PlayerBody.h"
#include "platform_world.h"

namespace platform_test {

class DamageReceiversTest : public PlatformWorld {};

TEST_F(DamageReceiversTest, CharacterDamageOnAnEnemyGoesToTheEnemyAndBodyPartsScaleIt) {
    int deaths = 0;
    plat::Hooks().enemyDeath.Set("test", [&](eng::GameObject&) { ++deaths; });
    // E has an EnemyAI beside its CharacterDamage, so the enemy's hit points are the ones that
    // count. Man has no EnemyAI and uses the 30 of its own CharacterDamage; its removeDelay of 0
    // lets it go by the next step.
    BuildScene(R"({"objects": [
        {"name": "E", "layer": 13, "components": [{"type": "EnemyAI", "hitPoints": 100},
                                                  {"type": "CharacterDamage"}],
         "children": [{"name": "Leg", "components": [{"type": "LocationDamage", "multiplier": 0.5}]}]},
        {"name": "Man", "components": [{"type": "CharacterDamage", "hitPoints": 30, "removeDelay": 0}]}]})");
    Step();
    auto* ai = world().Find("E")->GetComponent<plat::EnemyAI>();
    world().Find("E")->GetComponent<plat::CharacterDamage>()->ApplyDamage(30, {}, {}, nullptr,
                                                                          false, true);
    EXPECT_FLOAT_EQ(ai->hitPoints, 70);
    // The leg halves what it takes: 100 becomes 50, and 70 falls to 20.
    world().Find("Leg")->GetComponent<plat::LocationDamage>()->ApplyDamage(100, {}, {}, nullptr,
                                                                           true, false);
    EXPECT_FLOAT_EQ(ai->hitPoints, 20);
    // Half of 40 is 20, which brings the enemy to exactly 0, and that already counts as dead.
    world().Find("Leg")->GetComponent<plat::LocationDamage>()->ApplyDamage(40, {}, {}, nullptr,
                                                                           true, false);
    EXPECT_TRUE(ai->dead());
    EXPECT_EQ(deaths, 1);
    eng::Ref<eng::GameObject> man(world().Find("Man"));
    auto* health = man->GetComponent<plat::CharacterDamage>();
    // Exactly the 30 it has, so zero is death here too. The object itself outlives the call and is
    // gone after the step.
    health->ApplyDamage(30, {}, {}, nullptr, false, true);
    EXPECT_TRUE(health->dead());
    EXPECT_FALSE(health->IsStanding());
    Step();
    EXPECT_FALSE(man);
}

TEST_F(DamageReceiversTest, ABreakableIsReplacedByItsBrokenTemplateWhenItsHitPointsRunOut) {
    // The template is registered before the scene whose crate names it.
    eng::SceneBuilder::DefineTemplate("Test/Shards", R"({"name": "Shards"})");
    BuildScene(R"({"objects": [{"name": "Crate", "transform": {"position": [1, 2, 3]},
        "components": [{"type": "BreakableObject", "hitPoints": 50, "brokenTemplate": "Test/Shards"}]}]})");
    Step();
    eng::Ref<eng::GameObject> crate(world().Find("Crate"));
    auto* b = crate->GetComponent<plat::BreakableObject>();
    b->ApplyDamage(30);
    EXPECT_TRUE(b->IsStanding());
    // The first hit left 20 of 50, so this one takes it below zero and breaks it.
    b->ApplyDamage(30);
    EXPECT_FALSE(b->IsStanding());
    // The pieces appear within the breaking call, under the template's name with "(Clone)" added
    // and at the crate's position.
    eng::GameObject* shards = world().Find("Shards(Clone)");
    ASSERT_NE(shards, nullptr);
    EXPECT_EQ(shards->transform.position(), (eng::Vec3{1, 2, 3}));
    Step();
    EXPECT_FALSE(crate);
}

TEST_F(DamageReceiversTest, AHangingPropFallsAtItsFirstHit) {
    // The lamp starts as a kinematic child of the hook, so it hangs still until something frees
    // it.
    BuildScene(R"({"objects": [{"name": "Hook", "children": [{"name": "Lamp", "components": [
        {"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": true}, {"type": "HangingProp"}]}]}]})");
    Step();
    eng::GameObject* lamp = world().Find("Lamp");
    lamp->GetComponent<plat::HangingProp>()->ApplyDamage(5);
    EXPECT_TRUE(lamp->GetComponent<plat::HangingProp>()->falling());
    // Both the parent and the kinematic flag have to go: either one left in place would keep the
    // lamp from falling freely.
    EXPECT_EQ(lamp->transform.parent(), nullptr);
    EXPECT_FALSE(lamp->GetComponent<eng::Rigidbody>()->isKinematic);
    Wait(0.5);
    // Under ordinary gravity half a second of free fall is about 1.2 units, so the limit leaves
    // room for the frame steps.
    EXPECT_LT(lamp->transform.position().y, -0.5f);
}

TEST_F(DamageReceiversTest, ALandMineBlastsWhatIsAroundItOnce) {
    BuildScene(R"({"objects": [
        {"name": "Mine", "components": [{"type": "LandMine", "explosionDamage": 100, "radius": 4}]},
        {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": [2, 0, 0]},
         "components": [{"type": "CapsuleCollider"}, {"type": "PlayerBody", "hitPoints": 100}]},
        {"name": "Far", "transform": {"position": [10, 0, 0]},
         "components": [{"type": "BoxCollider"}, {"type": "BreakableObject", "hitPoints": 1}]}]})");
    Step();
    eng::Ref<eng::GameObject> mine(world().Find("Mine"));
    mine->GetComponent<plat::LandMine>()->ApplyDamage(1);
    // The mine still exists until the next step, so a second hit can reach it and must not set it
    // off again.
    mine->GetComponent<plat::LandMine>()->ApplyDamage(1);
    // At distance 2 of a radius of 4 the player loses half of the 100 damage. A second blast would
    // have taken the other 50.
    EXPECT_FLOAT_EQ(plat::PlayerBody::Find()->hitPoints, 50);
    // With a single hit point any damage at all would break it, so standing means that the blast
    // did not reach 10 units.
    EXPECT_TRUE(world().Find("Far")->GetComponent<plat::BreakableObject>()->IsStanding());
    EXPECT_NE(world().Find("Explosion(Clone)"), nullptr);
    Step();
    EXPECT_FALSE(mine);
}

TEST_F(DamageReceiversTest, AMarkerRemovedNowIsGoneAtOnce) {
    BuildScene(R"({"objects": [{"name": "Truck", "components": [{"type": "MinimapMarker"}]}]})");
    Step();
    eng::GameObject* truck = world().Find("Truck");
    truck->GetComponent<plat::MinimapMarker>()->RemoveNow();
    // No step comes between the call and this check, so a removal put off to the end of the frame
    // would fail it.
    EXPECT_EQ(truck->GetComponent<plat::MinimapMarker>(), nullptr);
    EXPECT_NE(world().Find("Truck"), nullptr);
}

TEST_F(DamageReceiversTest, ThePoolHandsRecycledObjectsOutAgain) {
    eng::SceneBuilder::DefineTemplate("Test/Drum", R"({"name": "Drum"})");
    BuildScene(R"({"objects": [{"name": "Pool", "components": [{"type": "ObjectPool",
        "entries": [{"index": 3, "prefab": "Test/Drum", "preload": 1}]}]}]})");
    Step();
    plat::ObjectPool* pool = plat::ObjectPool::Instance();
    ASSERT_NE(pool, nullptr);
    // The one preloaded drum is waiting before anything has been spawned.
    EXPECT_EQ(pool->available(3), 1);
    eng::GameObject* a = pool->Spawn(3, {1, 0, 0}, {});
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform.parent(), nullptr);
    EXPECT_EQ(a->transform.position(), (eng::Vec3{1, 0, 0}));
    eng::GameObject* b = pool->Spawn(3, {}, {});  // none waiting: a new one
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    pool->Recycle(3, *a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform.parent(), &pool->transform());
    // The recycled drum comes back rather than a third one being made, as b is still out.
    EXPECT_EQ(pool->Spawn(3, {}, {}), a);
    // Index 9 has no entry in the pool, and asking for it gives null.
    EXPECT_EQ(pool->Spawn(9, {}, {}), nullptr);
    eng::Ref<eng::GameObject> stray(b);
    pool->Recycle(9, *b);  // not registered: destroyed
    Step();
    EXPECT_FALSE(stray);
}

}  // namespace platform_test
