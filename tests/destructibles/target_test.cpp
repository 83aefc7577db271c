// Mission targets: damage and the health bar, the delayed blast, the show and the count-off of the
// target objective up to the mission controller.
#include <gtest/gtest.h>

#include "destructibles/ExplodeableObject.h"
#include "destructibles/ExplosiveObject.h"
#include "destructibles_world.h"
#include "engine/detail/scene_loader.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "mission/GameManager.h"
#include "platform/DamageReceivers.h"
#include "platform/MinimapMarker.h"
#include "platform/damage.h"

namespace destructibles_test {
namespace {

// Fixture shared by the tests below. It adds a lookup of the target and a builder for hits to the
// world helpers of DestructiblesWorld.
class Targets : public DestructiblesWorld {
protected:
    // Looks the component up by object name on each call, so a test holds no pointer across frames
    // in which objects may go. The default name serves the tests with a single target.
    ExplodeableObject* target(const std::string& name = "Target") {
        return On<ExplodeableObject>(name);
    }
    // Fills in the amount and the kind; the other members of DamageInfo keep their defaults.
    plat::DamageInfo Hit(float amount, plat::DamageKind kind) {
        plat::DamageInfo info;
        info.amount = amount;
        info.kind = kind;
        return info;
    }
};

// The two hits take 100 to 70 and then to -10, so the bar's fill goes to 0.7 and -0.1. The blast
// is due 0.5 seconds after the second hit.
TEST_F(Targets, HitsLowerTheBarAndTheLastOneBlastsAfterTheDelay) {
    Build({Obj("Target", {}, Target(100, 0.5f, R"(, "healthBar": "@Target/Bar")"), 0,
               R"(, "children": [{"name": "Bar", "components": [{"type": "Image"}]}])")});
    auto* bar = On<eng::Image>("Bar");
    // Drops what building the scene logged, so the line found next comes from the hit.
    ClearTrace();
    target()->ApplyDamage(30);
    EXPECT_TRUE(Traced("log info: explodable object apply damage function"));
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.7f);
    target()->ApplyDamage(80);
    EXPECT_FLOAT_EQ(target()->hitPoints, -10);
    EXPECT_FLOAT_EQ(bar->fillAmount, -0.1f);  // the image clamps what it draws
    EXPECT_TRUE(target()->detonated);

    // 0.45 seconds is just short of the 0.5 delay; the next 0.1 brings it to 0.55, past the blast.
    Wait(0.45);
    EXPECT_TRUE(On<eng::Renderer>("Target")->enabled());
    Wait(0.1);
    // Blasted: invisible, still there and still solid.
    EXPECT_FALSE(On<eng::Renderer>("Target")->enabled());
    EXPECT_TRUE(On<eng::BoxCollider>("Target")->enabled());
    // A plain blast hides the target but does not destroy it, even a second later. With a pushing
    // BoomBox it does go, as a later test shows.
    Wait(1);
    EXPECT_NE(world().Find("Target"), nullptr);
}

// The bar is 2 wide at 100 hit points. 75 damage leaves a quarter, so the width becomes 0.5, and
// the centre has to shift by 0.75 for the left end to stay put.
TEST_F(Targets, TheBarOverATargetShrinksFromItsRightEnd) {
    Build({Obj("Target", {5, 0, 0}, Target(100, 0.2f, R"(, "healthBar": "@Target/Bar")"), 0,
               R"(, "children": [{"name": "Bar", "transform": {"position": [0, 2, 0]},
                   "components": [{"type": "Image"}, {"type": "Renderer"},
                                  {"type": "TargetHealthBar", "width": 2}]}])")});
    auto* shape = On<eng::Renderer>("Bar");
    // Steps half the width back from the centre along the bar's own right, so the result holds
    // whichever way the bar faces.
    auto leftEnd = [&] {
        eng::Transform& t = Named("Bar")->transform;
        return t.position() - t.right() * (shape->size.x / 2);
    };
    // The width is read after a frame has run, here and after each hit.
    Step();
    EXPECT_FLOAT_EQ(shape->size.x, 2);
    const eng::Vec3 left = leftEnd();
    target()->ApplyDamage(75);
    Step();
    EXPECT_FLOAT_EQ(shape->size.x, 0.5f);
    EXPECT_LT(Distance(leftEnd(), left), 1e-4f);
    target()->ApplyDamage(50);  // below 0: an empty bar, then hidden with the target
    Step();
    EXPECT_FLOAT_EQ(shape->size.x, 0);
    Wait(0.25);
    EXPECT_FALSE(shape->enabled());
}

// The early pair blasts in the first frame, when the effects are not yet found, and the late pair
// after more than a second. The four stand at least 30 apart, so the early blasts do not set off
// the late ones.
TEST_F(Targets, TheFrameworksEffectShowsOnlyOnceTheEffectsAreFoundAfterOneSecond) {
    Build({R"({"name": "Effects", "components": [{"type": "ImpactEffects"}]})",
           R"({"name": "Player", "components": [{"type": "PlayerBody", "effects": "@Effects"}]})",
           R"({"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"},
               {"type": "CameraControl", "playerObj": "@Player", "look": false}]})",
           Obj("Early", {}, Target(10)), Obj("Late", {30, 0, 0}, Target(10)),
           Obj("EarlyDrum", {0, 0, 30}, Drum(10)), Obj("LateDrum", {30, 0, 30}, Drum(10))});
    target("Early")->ApplyDamage(10);
    On<ExplosiveObject>("EarlyDrum")->ApplyDamage(10);
    Step();
    EXPECT_FALSE(Traced("open: Effects/LargeExplosion"));
    EXPECT_FALSE(Traced("open: Effects/Explosion"));
    EXPECT_FALSE(On<eng::Renderer>("Early")->enabled());  // the rest of the blast ran

    // Together with the step above this passes the one-second mark at which the effects are looked
    // up.
    Wait(1);
    EXPECT_NE(target("Late")->effectsComponent.get(), nullptr);
    target("Late")->ApplyDamage(10);
    On<ExplosiveObject>("LateDrum")->ApplyDamage(10);
    Step();
    // The trace was not cleared, so a count of exactly 1 also shows that the early blasts opened
    // no effect afterwards.
    EXPECT_EQ(CountTraced("open: Effects/LargeExplosion"), 1);
    EXPECT_EQ(CountTraced("open: Effects/Explosion"), 1);
}

// With 0 hit points the first hit of 1 gives -1 and sets off the blast. The soldier, 3.5 away,
// loses 200 × (1 − 3.5 / 7) = 100.
TEST_F(Targets, ATargetWithoutHitPointsBlowsUpOnItsFirstHitAndOnlyOnce) {
    Build({Obj("Target", {}, Target(0)), Obj("Soldier", {3.5f, 0, 0}, Character(), 13)});
    target()->ApplyDamage(1);
    Step();
    EXPECT_NEAR(1000 - On<plat::CharacterDamage>("Soldier")->hitPoints, 100, 1e-3);
    // Later hits keep counting down but never blast again.
    target()->ApplyDamage(5);
    // Leaves time for a second blast, which would cost the soldier another 100. The target's own
    // count still goes from -1 to -6.
    Wait(1);
    EXPECT_FLOAT_EQ(target()->hitPoints, -6);
    EXPECT_NEAR(1000 - On<plat::CharacterDamage>("Soldier")->hitPoints, 100, 1e-3);
}

// ReceiveDamage filters by the kind of damage, while ApplyDamage, which the other tests call
// directly, takes an amount alone.
TEST_F(Targets, OnlyThePlayersWeaponReachesATargetFromOutside) {
    Build({Obj("Target", {}, Target(100))});
    using K = plat::DamageKind;
    // One kind slipping through would already show as 70 instead of 100.
    for (K kind : {K::EnemyShot, K::Mine, K::Arrow, K::Explosion, K::Fuse, K::Melee})
        target()->ReceiveDamage(Hit(30, kind));
    EXPECT_FLOAT_EQ(target()->hitPoints, 100);
    target()->ReceiveDamage(Hit(30, K::Weapon));
    EXPECT_FLOAT_EQ(target()->hitPoints, 70);
    EXPECT_TRUE(target()->IsStanding());
    // Takes the last 70. No frame runs in between, so IsStanding turns false with the hit itself
    // and does not wait for the blast.
    target()->ReceiveDamage(Hit(70, K::Weapon));
    EXPECT_FALSE(target()->IsStanding());
}

TEST_F(Targets, TheBlastHandsOverToTheBoomBoxAndRemovesTheMarker) {
    Build({Obj("Target", {}, Target(10) + R"(, {"type": "MinimapMarker"},
               {"type": "BoomBox", "explosiveForce": {"shakeTheCamera": true, "shakePower": 12}})")});
    target()->ApplyDamage(10);
    // The hit alone shakes nothing: even without a delay the blast waits for the next frame.
    EXPECT_EQ(CameraShaker::shake, 0);
    Step();
    EXPECT_EQ(CameraShaker::shake, 12);
    // The marker is looked for one frame after the blast.
    Step();
    EXPECT_EQ(On<plat::MinimapMarker>("Target"), nullptr);
}

// Unlike a plain blast, one whose BoomBox adds explosive force also destroys the target object,
// about 0.1 seconds later.
TEST_F(Targets, APushingBoomBoxRemovesTheTargetAfterATenthOfASecond) {
    Build({Obj("Target", {}, Target(10) + R"(,
               {"type": "BoomBox", "explosiveForce": {"addExplosiveForce": true}})")});
    // No mission controller counts the targets here, so the test sets the count by hand, after
    // Build.
    Constants::targetsToDestroy = 1;
    target()->ApplyDamage(10);
    Step();
    EXPECT_EQ(Constants::targetsToDestroy, 0);  // counted off before it goes
    EXPECT_NE(world().Find("Target"), nullptr);
    // Together with the step above this is just over the tenth of a second.
    Wait(0.12);
    EXPECT_EQ(world().Find("Target"), nullptr);
}

// The targets are 20 apart, out of reach of each other's blast, so each one goes by its own hit.
// The count must pass through 1 to 0, with one log line for each value and one for completion.
TEST_F(Targets, TwoTargetsInOneFrameCountOffOnceEach) {
    Build({Obj("A", {}, Target(10)), Obj("B", {20, 0, 0}, Target(10))});
    Constants::targetsToDestroy = 2;
    ClearTrace();
    target("A")->ApplyDamage(10);
    target("B")->ApplyDamage(10);
    Step();
    EXPECT_EQ(Constants::targetsToDestroy, 0);
    EXPECT_EQ(CountTraced("log error: Targets  1"), 1);
    EXPECT_EQ(CountTraced("log error: Targets  0"), 1);
    EXPECT_EQ(CountTraced("log error: OBjective Targets Complete"), 1);
    EXPECT_TRUE(Constants::allTargetsDestroyed);
}

// At 0 the count must not drop to -1, and the flag must not be set as if the last target had just
// gone.
TEST_F(Targets, ACountAlreadyAtZeroIsLeftAlone) {
    Build({Obj("Target", {}, Target(10))});
    ClearTrace();
    target()->ApplyDamage(10);
    Step();
    EXPECT_EQ(Constants::targetsToDestroy, 0);
    EXPECT_FALSE(Constants::allTargetsDestroyed);
    // Both the count lines and the completion line contain "Targets", so this rules out either.
    for (const std::string& line : trace())
        EXPECT_EQ(line.find("Targets"), std::string::npos);
}

// A blasts at 0.2 seconds and its blast detonates B, which then waits out its own 0.2 and goes at
// about 0.4.
TEST_F(Targets, ABlastChainsIntoTheNextTargetOneDelayLater) {
    Build({Obj("A", {}, Target(10, 0.2f)), Obj("B", {3, 0, 0}, Target(50, 0.2f))});
    Constants::targetsToDestroy = 2;
    target("A")->ApplyDamage(10);
    Wait(0.21);
    EXPECT_FALSE(On<eng::Renderer>("A")->enabled());
    EXPECT_TRUE(target("B")->detonated);  // 200 × (1 − 3 / 7) is more than its 50
    EXPECT_TRUE(On<eng::Renderer>("B")->enabled());
    // B is already detonated but still counted: a target is counted off by its blast, not by the
    // hit that sets it off.
    EXPECT_EQ(Constants::targetsToDestroy, 1);
    Wait(0.2);
    EXPECT_FALSE(On<eng::Renderer>("B")->enabled());
    EXPECT_EQ(Constants::targetsToDestroy, 0);
}

// A chapter-3 mission: enemies and targets are required, hostages and pickups are preset.
class ChapterThree : public Targets {
protected:
    // Defines the templates and picks the mission before Build, because the GameManager has to
    // find them when it starts.
    void SetUp() override {
        Targets::SetUp();
        // One rocket appears per spawner. They are 30 apart, so a blast at one leaves the other
        // standing.
        eng::SceneBuilder::DefineTemplate("DestructiblesTest/Level", R"(
            {"name": "Level", "children": [
              {"name": "S1", "tag": "RocketSpawner", "transform": {"position": [0, 0, 0]}},
              {"name": "S2", "tag": "RocketSpawner", "transform": {"position": [30, 0, 0]}}]})");
        // The tag is what rockets() searches for, and the 60 hit points are why the tests below
        // deal 60.
        eng::SceneBuilder::DefineTemplate(
            "DestructiblesTest/Rocket",
            R"({"name": "Rocket", "tag": "Explodeable", "components": [)" + Target(60) + "]}");
        Constants::sceneToLoad = 1;
        Constants::chapterToLoad = 3;
        Constants::selectedLevel = 11;
        // Builds a list of 20 levels in which just the eleventh is filled, the one selectedLevel
        // names counting from 1.
        std::string levels = "[";
        for (int i = 1; i <= 20; ++i)
            levels += std::string(i > 1 ? ", " : "") +
                      (i == 11 ? R"("DestructiblesTest/Level")" : "null");
        levels += "]";
        Build({R"({"name": "GameManager", "tag": "GameManager", "components": [
                   {"type": "GameManager", "Levels": )" +
               levels + R"(, "explodeables": ["DestructiblesTest/Rocket"]}]})"});
        // The rockets and the target count are in place once this frame has run.
        Step();
    }
    // A blasted rocket stays in the world, so it is still in this list and index 1 still means the
    // other one on a later call.
    std::vector<eng::GameObject*> rockets() { return eng::FindAllWithTag("Explodeable"); }
};

// The first rocket takes the count from 2 to 1 and must not start the clear; the second takes it
// to 0 and must.
TEST_F(ChapterThree, TheLastTargetFinishesTheLevel) {
    ASSERT_EQ(rockets().size(), 2u);
    ASSERT_EQ(Constants::targetsToDestroy, 2);
    Constants::allEnemiesDead = true;  // the enemy objective was met earlier
    ClearTrace();

    rockets()[0]->GetComponent<ExplodeableObject>()->ApplyDamage(60);
    Wait(0.5);
    EXPECT_TRUE(Traced("log error: Targets  1"));
    EXPECT_FALSE(Traced("log info: clear coroutine"));

    rockets()[1]->GetComponent<ExplodeableObject>()->ApplyDamage(60);
    Wait(0.5);
    EXPECT_TRUE(Traced("log error: Targets  0"));
    EXPECT_TRUE(Traced("log error: OBjective Targets Complete"));
    EXPECT_TRUE(Traced("log info: clear coroutine"));
    EXPECT_TRUE(GameManager::Tagged()->clearStarted());
}

// allEnemiesDead is left unset here, so meeting the target objective sets its own flag without
// clearing the level.
TEST_F(ChapterThree, TheTargetsAloneDoNotClearIt) {
    for (eng::GameObject* r : rockets())
        r->GetComponent<ExplodeableObject>()->ApplyDamage(60);
    Wait(0.5);
    EXPECT_TRUE(Constants::allTargetsDestroyed);
    EXPECT_FALSE(GameManager::Tagged()->clearStarted());
}

// All other objectives are marked as met, so this blast would complete the mission, and it must
// get by with no GameManager in the scene.
TEST_F(Targets, WithoutAMissionControllerTheFlagIsStillSet) {
    Build({Obj("Target", {}, Target(10))});
    Constants::targetsToDestroy = 1;
    Constants::allEnemiesDead = Constants::allPickupsCollected = Constants::allHostagesSaved = true;
    target()->ApplyDamage(10);
    Step();
    EXPECT_TRUE(Constants::allTargetsDestroyed);
}

TEST_F(Targets, ATargetBuiltOfPartsVanishesWholeAndAResetBringsItBack) {
    // The parts' shapes are children; a part hidden on purpose stays hidden after the reset.
    Build({Obj("Target", {}, Target(40), 0, R"(, "children": [
               {"name": "Hull", "components": [{"type": "Renderer"}]},
               {"name": "Mast", "components": [{"type": "Renderer"}]},
               {"name": "Marker", "components": [{"type": "Renderer", "enabled": false}]}])")});
    // 50 against 40 hit points overshoots to -10, so the reset below must put 40 back, not just
    // add to what is left.
    target()->ApplyDamage(50);
    Step();
    for (const char* part : {"Target", "Hull", "Mast", "Marker"})
        EXPECT_FALSE(On<eng::Renderer>(part)->enabled()) << part;
    EXPECT_TRUE(On<eng::BoxCollider>("Target")->enabled());

    // The reset works at once; no frame runs before the checks.
    target()->ResetExplosiveObject();
    EXPECT_FALSE(target()->detonated);
    EXPECT_FLOAT_EQ(target()->hitPoints, 40);
    EXPECT_TRUE(target()->IsStanding());
    for (const char* part : {"Target", "Hull", "Mast"})
        EXPECT_TRUE(On<eng::Renderer>(part)->enabled()) << part;
    EXPECT_FALSE(On<eng::Renderer>("Marker")->enabled());
}

// Targets stand on the ground with their pivot at its surface, as the mission spawns them;
// their blast still reaches what stands around them, and theirs reaches them.
TEST_F(Targets, ATargetOnTheGroundBlastsWhatStandsAroundIt) {
    // The ground box is 1 high and centred at -0.5, so its top is at y 0, exactly at the target's
    // pivot. The target's own box spans 0 to 1.6.
    Build({Obj("Ground", {0, -0.5f, 0}, R"({"type": "BoxCollider", "size": [60, 1, 60]})"),
           Obj("Target", {}, R"({"type": "BoxCollider", "size": [2, 1.6, 2], "center": [0, 0.8, 0]},
                {"type": "ExplodeableObject", "hitPoints": 10, "damageDelay": 0, "blastMask": -1})"),
           Obj("Drum", {3.5f, 0.45f, 0}, Drum(1000)),
           Obj("Soldier", {0, 0, 3.5f},
               R"({"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                  {"type": "CharacterDamage", "hitPoints": 1000})",
               13)});
    target()->ApplyDamage(10);
    Step();
    // The drum's centre is 0.45 up and so slightly farther off than 3.5, which calls for a looser
    // bound than the soldier's 100.
    EXPECT_GT(1000 - On<ExplosiveObject>("Drum")->hitPoints, 90);
    EXPECT_NEAR(1000 - On<plat::CharacterDamage>("Soldier")->hitPoints, 100, 1e-3);
}

// The reverse direction: the drum blasts, and the target has 1000 hit points so that it survives
// and its loss can be measured.
TEST_F(Targets, ADrumBlastReachesATargetStandingOnTheGround) {
    Build({Obj("Ground", {0, -0.5f, 0}, R"({"type": "BoxCollider", "size": [60, 1, 60]})"),
           Obj("Target", {}, R"({"type": "BoxCollider", "size": [2, 1.6, 2], "center": [0, 0.8, 0]},
                {"type": "ExplodeableObject", "hitPoints": 1000, "blastMask": -1})"),
           Obj("Drum", {3.5f, 0.45f, 0}, Drum(10))});
    On<ExplosiveObject>("Drum")->ApplyDamage(10);
    Step();
    EXPECT_GT(1000 - target()->hitPoints, 140);
}

}  // namespace
}  // namespace destructibles_test
