// Plain explosives: the sound, what becomes of a scene-placed drum and of a pooled one, chains of
// drums, and the grenade's fuse.
#include <gtest/gtest.h>

#include "destructibles/ExplosiveObject.h"
#include "destructibles_world.h"
#include "engine/audio.h"
#include "engine/detail/scene_loader.h"
#include "engine/render.h"
#include "platform/DamageReceivers.h"
#include "platform/ObjectPool.h"
#include "platform/WeaponSet.h"

namespace destructibles_test {
namespace {

// Fixture for explosives. Damage goes in through the ExplosiveObject, then frames run until its
// delay has passed. `detonated` tells that the hit points have run out, while the hidden renderer
// tells that the blast has happened; the tests use that difference to place events in time.
class Explosives : public DestructiblesWorld {
protected:
    // Looks the drum up afresh on each call, inactive ones included. Once the drum is destroyed
    // this reports a failure and returns null.
    ExplosiveObject* drum(const std::string& name = "Drum") { return On<ExplosiveObject>(name); }
};

TEST_F(Explosives, APlacedDrumGoesOnlyAfterItsSoundAndIsNoLongerSolidMeanwhile) {
    Build({Obj("Drum", {}, Drum(30, 0.2f)), Obj("Soldier", {3.5f, 0, 0}, Character(), 13)});
    auto* sound = On<eng::AudioSource>("Drum");
    // Of 30 hit points the first hit leaves 10, and the second brings them to −10. That sets
    // `detonated` at once, although the blast waits another 0.2 seconds.
    drum()->ApplyDamage(20);
    EXPECT_FALSE(drum()->detonated);
    drum()->ApplyDamage(20);
    EXPECT_TRUE(drum()->detonated);
    Wait(0.22);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(drum()->audioPlayed);
    EXPECT_GE(sound->pitch, 0.75f);
    EXPECT_LE(sound->pitch, 1.0f);
    EXPECT_FALSE(On<eng::Renderer>("Drum")->enabled());
    EXPECT_FALSE(On<eng::BoxCollider>("Drum")->enabled());
    // The soldier starts with 1000 hit points, so the difference is the damage taken: 100 at a
    // distance of 3.5.
    EXPECT_NEAR(1000 - On<plat::CharacterDamage>("Soldier")->hitPoints, 100, 1e-3);

    // The 1.2-second clip at three quarters of its pitch or more ends within 1.6 seconds.
    while (sound->isPlaying()) {
        ASSERT_NE(world().Find("Drum"), nullptr);
        Step();
    }
    Wait(0.25);  // the next test of the sound
    // The search covers inactive objects too, so a drum that was merely switched off would fail
    // here: a placed drum must be destroyed.
    EXPECT_EQ(world().FindIncludingInactive("Drum"), nullptr);
}

TEST_F(Explosives, ABlownDrumOnAFloorStaysPutWhileItsSoundPlays) {
    // Once it is no longer solid, its body must not fall through the floor it stood on.
    Build({Obj("Floor", {0, -0.5f, 0}, R"({"type": "BoxCollider", "size": [20, 1, 20]})"),
           Obj("Drum", {0, 0.25f, 0}, Drum(10) + R"(, {"type": "Rigidbody", "mass": 5})")});
    Step(30);  // settles on the floor
    // The floor's top is at −0.5 + 0.5 = 0 and the drum is 0.5 high, so its centre rests at about
    // 0.25.
    const float restY = world().Find("Drum")->transform.position().y;
    EXPECT_NEAR(restY, 0.25f, 0.05f);
    drum()->ApplyDamage(10);
    Step();
    ASSERT_FALSE(On<eng::BoxCollider>("Drum")->enabled());
    // Under ordinary gravity a free body drops 0.01 in about 0.045 seconds, so a fall would show
    // within the first few frames.
    for (int i = 0; i < 60; ++i) {
        Step();
        ASSERT_NEAR(world().Find("Drum")->transform.position().y, restY, 0.01f) << "frame " << i;
    }
}

TEST_F(Explosives, ADrumWhoseBlastFoundNothingStaysSolid) {
    // Its mask sees only a layer nobody is on, so not even its own collider is found.
    Build({Obj("Drum", {}, Drum(10, 0, "", 1 << 20))});
    // The drum is on layer 0 and the mask holds only layer 20. The renderer is hidden whatever the
    // blast finds, but the collider is switched off only when the blast finds it.
    drum()->ApplyDamage(10);
    Step();
    EXPECT_FALSE(On<eng::Renderer>("Drum")->enabled());
    EXPECT_TRUE(On<eng::BoxCollider>("Drum")->enabled());
}

TEST_F(Explosives, DrumsChainOneDelayPerLink) {
    // B stands between A and C, so C hears of A's blast only through B's.
    Build({Obj("A", {}, Drum(10, 0.2f)), Obj("B", {3, 0, 0}, Drum(10, 0.2f)),
           Obj("C", {6, 0, 0}, Drum(10, 0.2f))});
    // With a delay of 0.2 the blasts come at about 0.2, 0.4 and 0.6 seconds. The checks at 0.21,
    // 0.41 and 0.61 fall just after them, when the next drum is already `detonated` but still
    // visible.
    drum("A")->ApplyDamage(10);
    Wait(0.21);
    EXPECT_FALSE(On<eng::Renderer>("A")->enabled());
    EXPECT_TRUE(drum("B")->detonated);
    EXPECT_FALSE(drum("C")->detonated);
    Wait(0.2);
    EXPECT_FALSE(On<eng::Renderer>("B")->enabled());
    EXPECT_TRUE(drum("C")->detonated);
    EXPECT_TRUE(On<eng::Renderer>("C")->enabled());
    Wait(0.2);
    EXPECT_FALSE(On<eng::Renderer>("C")->enabled());
}

TEST_F(Explosives, APooledDrumComesBackWhole) {
    // The template must exist before the scene is built, since the pool preloads from it. The
    // drum's objectPoolIndex of 3 matches the pool entry's index, which is how it goes back to the
    // right entry.
    eng::SceneBuilder::DefineTemplate("DestructiblesTest/PooledDrum",
                                      R"({"name": "PooledDrum", "components": [)" +
                                          Drum(40, 0, R"(, "objectPoolIndex": 3)") + "]}");
    Build({R"({"name": "Pool", "components": [{"type": "ObjectPool", "entries": [
               {"index": 3, "prefab": "DestructiblesTest/PooledDrum", "preload": 1}]}]})",
           Obj("Soldier", {0, 0, 0}, Character(), 13)});
    plat::ObjectPool* pool = plat::ObjectPool::Instance();
    ASSERT_NE(pool, nullptr);
    // A Ref turns false when its object is destroyed, so the later assertion on `first` tells a
    // returned drum from a destroyed one.
    eng::Ref<eng::GameObject> first(pool->Spawn(3, {3.5f, 0, 0}, {}));
    ASSERT_TRUE(first);
    Step();
    auto* soldier = On<plat::CharacterDamage>("Soldier");

    // The second round proves that the first left nothing behind: a stale `detonated` or spent hit
    // points would stop the drum from blasting again.
    for (int use = 1; use <= 2; ++use) {
        SCOPED_TRACE("use " + std::to_string(use));
        auto* d = first->GetComponent<ExplosiveObject>();
        d->ApplyDamage(d->hitPoints + 1);
        Step();
        // The soldier is not healed between uses, so his loss adds up to 100 and then 200.
        EXPECT_NEAR(1000 - soldier->hitPoints, 100 * use, 1e-3);
        // Pooled drums keep their collider for the next use.
        EXPECT_TRUE(first->GetComponent<eng::BoxCollider>()->enabled());
        // Long enough for the slowest sound, 1.2 / 0.75 = 1.6 seconds, and for the drum to notice
        // that it has ended.
        Wait(2);
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->activeSelf());
        EXPECT_EQ(pool->available(3), 1);

        // The entry holds a single preloaded drum, so the next spawn must hand out the same
        // object. The step after it gives the drum a frame to restore its state.
        eng::GameObject* again = pool->Spawn(3, {3.5f, 0, 0}, {});
        ASSERT_EQ(again, first.get());
        Step();
        EXPECT_FLOAT_EQ(d->hitPoints, 40);
        EXPECT_FALSE(d->detonated);
        EXPECT_FALSE(d->audioPlayed);
        EXPECT_TRUE(first->GetComponent<eng::Renderer>()->enabled());
        EXPECT_TRUE(d->IsStanding());
    }
}

TEST_F(Explosives, AGrenadeWhoseFuseRanOutAlwaysBlasts) {
    Build({Obj("Grenade", {},
               R"({"type": "SphereCollider", "radius": 0.06},
                  {"type": "AudioSource", "clip": "explosion"},
                  {"type": "ExplosiveObject", "hitPoints": 250, "blastMask": -1, "damageDelay": 0},
                  {"type": "ThrownGrenade", "fuse": 0.5})"),
           Obj("Soldier", {3.5f, 0, 0}, Character(), 13)});
    Wait(0.45);
    EXPECT_FALSE(drum("Grenade")->detonated);
    Wait(0.1);
    EXPECT_TRUE(drum("Grenade")->detonated);
    // The fuse deals one point more than the grenade has left: 250 − 251 = −1. However many hit
    // points it has, they run out.
    EXPECT_FLOAT_EQ(drum("Grenade")->hitPoints, -1);
    Step();
    EXPECT_NEAR(1000 - On<plat::CharacterDamage>("Soldier")->hitPoints, 100, 1e-3);
}

TEST_F(Explosives, TheWeaponSetsGrenadeDetonatesThroughItsExplosive) {
    // The grenade weapon comes at index 12 of the order, after twelve empty entries. With a
    // throwDelay of 0 the thrown copy appears within the next two frames.
    Build({R"({"name": "FPS Weapons", "components": [{"type": "WeaponSet", "throwDelay": 0,
               "grenadeTemplate": "Weapons/ExplosiveGrenade", "weaponOrder": [null, null, null,
               null, null, null, null, null, null, null, null, null, "@FPS Weapons/Grenade"]}],
               "children": [{"name": "Grenade", "components": [{"type": "Weapon", "ammo": 1}]}]})"});
    ASSERT_TRUE(plat::WeaponSet::Find()->BeginGrenadeThrow());
    Step(2);
    // The "(Clone)" suffix separates the thrown grenade from the weapon object, which is itself
    // called "Grenade".
    eng::Ref<eng::GameObject> grenade(world().Find("Grenade(Clone)"));
    ASSERT_TRUE(grenade);
    auto* explosive = grenade->GetComponent<ExplosiveObject>();
    ASSERT_NE(explosive, nullptr);
    // The two waits bracket a fuse of about three seconds, counted from the throw.
    Wait(2.9);
    EXPECT_FALSE(explosive->detonated);
    Wait(0.2);
    EXPECT_TRUE(explosive->detonated);
    EXPECT_FLOAT_EQ(explosive->hitPoints, -1);  // its 100 hit points, and one more
    EXPECT_FALSE(grenade->GetComponent<eng::Renderer>()->enabled());
    Wait(2);
    EXPECT_FALSE(grenade);
}

TEST_F(Explosives, MinesArrowsAndEnemyShotsReachADrum) {
    Build({Obj("Drum", {}, Drum(100))});
    using K = plat::DamageKind;
    // Four hits of 10 leave 60 of 100, so none of these kinds is ignored or scaled. The drum never
    // reaches zero, which keeps a blast out of the picture.
    for (K kind : {K::Weapon, K::Mine, K::Arrow, K::EnemyShot}) {
        plat::DamageInfo info;
        info.amount = 10;
        info.kind = kind;
        drum()->ReceiveDamage(info);
    }
    EXPECT_FLOAT_EQ(drum()->hitPoints, 60);
}

}  // namespace
}  // namespace destructibles_test
