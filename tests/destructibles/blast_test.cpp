// The blast both explosive kinds deal: falloff to the pivot, line of sight, routing by layer and
// the mass-scaled push.
#include <gtest/gtest.h>

#include <cmath>

#include "destructibles/ExplodeableObject.h"
#include "destructibles/ExplosiveObject.h"
#include "destructibles_world.h"
#include "engine/physics.h"
#include "platform/DamageReceivers.h"
#include "platform/PlayerBody.h"

namespace destructibles_test {
namespace {

using eng::Vec3;

class Blast : public DestructiblesWorld {
protected:
    // Sets off the drum named "Drum" (damage delay 0) and runs the frame of its blast.
    void Detonate(const std::string& name = "Drum") {
        auto* drum = On<ExplosiveObject>(name);
        ASSERT_NE(drum, nullptr);
        drum->ApplyDamage(drum->hitPoints + 1);
        Step();
    }
    float Taken(const std::string& name, float from = 1000) {
        return from - On<plat::CharacterDamage>(name)->hitPoints;
    }
};

// A point `distance` from the origin along its own heading, so that no victim shades another.
Vec3 Around(float distance, float degrees) {
    const float a = degrees * eng::kDeg2Rad;
    return {distance * std::cos(a), 0, distance * std::sin(a)};
}

TEST_F(Blast, DamageFallsOffLinearlyToTheBodysPivot) {
    struct Case {
        float distance;
        float expected;
    };
    // Defaults: 200 at the centre, radius 7; under 1 point nothing is dealt.
    const Case cases[] = {
        {0.7f, 180}, {3.5f, 100}, {5.25f, 50}, {6.9f, 200 * (1 - 6.9f / 7)}, {6.98f, 0},
    };
    std::vector<std::string> objects{Obj("Drum", {}, Drum())};
    for (size_t i = 0; i < std::size(cases); ++i)
        objects.push_back(Obj("V" + std::to_string(i), Around(cases[i].distance, 40.0f * i),
                              Character(), eng::kLayerCharacters));
    // Its surface reaches into the sphere, its pivot does not.
    objects.push_back(Obj("Wide", Around(7.05f, 300),
                          R"({"type": "SphereCollider", "radius": 0.6},
                             {"type": "CharacterDamage", "hitPoints": 1000})",
                          eng::kLayerCharacters));
    Build(objects);
    Detonate();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(Taken("V" + std::to_string(i)), cases[i].expected, 1e-3)
            << "at " << cases[i].distance;
    EXPECT_EQ(Taken("Wide"), 0);
}

TEST_F(Blast, OnlyBodiesWithinTheDamageEdgeArePushed) {
    // 200 × (1 − d / 7) reaches 1 at d = 6.965: inside it a body is pushed, beyond it not.
    const std::string body = R"({"type": "SphereCollider", "radius": 0.1}, )" + Body();
    Build({Obj("Drum", {}, Drum()), Obj("Near", {6.9f, 0, 0}, body),
           Obj("Edge", {0, 0, 6.99f}, body)});
    Detonate();
    Step(2);
    EXPECT_GT(On<eng::Rigidbody>("Near")->velocity().x, 0.01f);
    EXPECT_EQ(On<eng::Rigidbody>("Edge")->velocity(), Vec3{});
}

TEST_F(Blast, APushGivesLightAndHeavyBodiesTheSameSpeed) {
    const std::string sphere = R"({"type": "SphereCollider", "radius": 0.1}, )";
    Build({Obj("Drum", {}, Drum()), Obj("Light", {3, 0, 0}, sphere + Body(1)),
           Obj("Heavy", {-3, 0, 0}, sphere + Body(50))});
    Detonate();
    Step(2);
    const Vec3 light = On<eng::Rigidbody>("Light")->velocity();
    const Vec3 heavy = On<eng::Rigidbody>("Heavy")->velocity();
    EXPECT_GT(light.x, 0.1f);
    EXPECT_LT(heavy.x, -0.1f);
    EXPECT_NEAR(light.Length(), heavy.Length(), 1e-3f * light.Length());
}

TEST_F(Blast, AWallStopsDamageAndPush) {
    const std::string victim = Character() + ", " + Body();
    Build({Obj("Drum", {}, Drum()),
           Obj("Wall", {2, 0, 0}, R"({"type": "BoxCollider", "size": [0.2, 4, 4]})"),
           Obj("Hidden", {4, 0, 0}, victim, eng::kLayerCharacters),
           Obj("Open", {0, 0, 4}, victim, eng::kLayerCharacters)});
    Detonate();
    Step(2);
    EXPECT_EQ(Taken("Hidden"), 0);
    EXPECT_EQ(On<eng::Rigidbody>("Hidden")->velocity(), Vec3{});
    EXPECT_NEAR(Taken("Open"), 200 * (1 - 4.0f / 7), 1e-3);
    EXPECT_GT(On<eng::Rigidbody>("Open")->velocity().z, 0.01f);
}

TEST_F(Blast, ABodysOtherColliderInTheWayStopsIt) {
    // Two spheres either side of the pivot; the ray meets the one nearer the blast first. Only
    // when that one is the body's first collider does the body take the blast, and then once
    // for each of its colliders the sphere found.
    auto twoSpheres = [](float firstX, float secondX) {
        return R"({"type": "SphereCollider", "radius": 0.3, "center": [)" + Num(firstX) +
               R"(, 0, 0]}, {"type": "SphereCollider", "radius": 0.3, "center": [)" + Num(secondX) +
               R"(, 0, 0]}, {"type": "CharacterDamage", "hitPoints": 1000},)" + Body();
    };
    Build({Obj("Drum", {}, Drum()),
           Obj("FarFirst", {-4, 0, 0}, twoSpheres(-0.8f, 0.8f), eng::kLayerCharacters),
           Obj("NearFirst", {4, 0, 0}, twoSpheres(-0.8f, 0.8f), eng::kLayerCharacters)});
    Detonate();
    Step(2);
    EXPECT_EQ(Taken("FarFirst"), 0);
    EXPECT_EQ(On<eng::Rigidbody>("FarFirst")->velocity(), Vec3{});
    EXPECT_NEAR(Taken("NearFirst"), 2 * 200 * (1 - 4.0f / 7), 1e-3);
}

TEST_F(Blast, TheExplosivesOwnChildrenAreNotSpared) {
    Build({Obj(
        "Drum", {}, Drum(), 0,
        R"(, "children": [)" + Obj("Rider", {0, 0, 1}, Character(), eng::kLayerCharacters) + "]")});
    Detonate();
    EXPECT_NEAR(Taken("Rider"), 200 * (1 - 1.0f / 7), 1e-3);
}

TEST_F(Blast, TargetsTakeHalfAsMuchAgainFromPlainExplosivesOnly) {
    struct Case {
        const char* name;
        std::string source;  // the exploding object's components
        std::string victim;
        float expected;  // at 3.5 units, where the computed amount is 100
    };
    const Case cases[] = {
        {"drum blasts target", Drum(), Target(1000), 150},
        {"target blasts drum", Target(), Drum(1000), 100},
        {"drum blasts drum", Drum(), Drum(1000), 100},
        {"target blasts target", Target(), Target(1000), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().Clear();
        Build({Obj("Source", {}, c.source), Obj("Victim", {3.5f, 0, 0}, c.victim)});
        auto* sourceDrum = On<ExplosiveObject>("Source");
        auto* sourceTarget = On<ExplodeableObject>("Source");
        if (sourceDrum) sourceDrum->ApplyDamage(100);
        if (sourceTarget) sourceTarget->ApplyDamage(100);
        Step();
        float left = 0;
        if (auto* d = On<ExplosiveObject>("Victim")) left = d->hitPoints;
        if (auto* t = On<ExplodeableObject>("Victim")) left = t->hitPoints;
        EXPECT_NEAR(1000 - left, c.expected, 1e-3);
    }
}

TEST_F(Blast, DamageGoesWhereTheLayerSays) {
    const std::string character = R"({"type": "SphereCollider", "radius": 0.1},
        {"type": "CharacterDamage", "hitPoints": 1000, "removeDelay": -1}, )" +
                                  Body();
    Build({Obj("Drum", {}, Drum()),
           Obj("Player", {3.5f, 0, 0},
               R"({"type": "SphereCollider", "radius": 0.1},
                  {"type": "PlayerBody", "hitPoints": 1000, "maxHitPoints": 1000})",
               eng::kLayerPlayer),
           Obj("Soldier", {0, 0, 3.5f}, character, eng::kLayerCharacters),
           // A character on a layer that takes no damage is still pushed.
           Obj("Ghost", {-3.5f, 0, 0}, character, 5),
           // On layer 0 a character has no receiver of that row.
           Obj("Bystander", {0, 0, -3.5f}, character, eng::kLayerDefault)});
    Detonate();
    Step(2);
    EXPECT_NEAR(1000 - On<plat::PlayerBody>("Player")->hitPoints, 100, 1e-3);
    EXPECT_NEAR(Taken("Soldier"), 100, 1e-3);
    EXPECT_EQ(Taken("Ghost"), 0);
    EXPECT_LT(On<eng::Rigidbody>("Ghost")->velocity().x, -0.01f);
    EXPECT_EQ(Taken("Bystander"), 0);
    EXPECT_LT(On<eng::Rigidbody>("Bystander")->velocity().z, -0.01f);
}

TEST_F(Blast, ACharacterTakesItOnceAsABodyAndOnceAsABodyPart) {
    Build({Obj("Drum", {}, Drum()),
           Obj("Soldier", {3.5f, 0, 0},
               Character() + R"(, {"type": "LocationDamage", "multiplier": 2})",
               eng::kLayerCharacters)});
    Detonate();
    // 100 to the body, then 100 × 2 through the body part to the same body.
    EXPECT_NEAR(Taken("Soldier"), 300, 1e-3);
}

TEST_F(Blast, OnLayerZeroOnlyTheFirstReceiverOfTheChainIsDamaged) {
    const std::string breakable = R"({"type": "BreakableObject", "hitPoints": 1000})";
    struct Case {
        const char* name;
        std::string source;
        std::string victim;             // receivers besides a collider
        float breakable, drum, target;  // damage each receiver takes (-1: not on the victim)
    };
    const std::string drum = R"({"type": "ExplosiveObject", "hitPoints": 1000})";
    const std::string target = R"({"type": "ExplodeableObject", "hitPoints": 1000})";
    const Case cases[] = {
        {"breakable before the explosives", Drum(), breakable + "," + drum + "," + target, 100, 0,
         0},
        {"a drum's blast reaches the drum first", Drum(), drum + "," + target, -1, 100, 0},
        {"a target's blast reaches the target first", Target(), drum + "," + target, -1, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().Clear();
        Build({Obj("Source", {}, c.source),
               Obj("Victim", {3.5f, 0, 0},
                   R"({"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, )" + c.victim)});
        if (auto* d = On<ExplosiveObject>("Source")) d->ApplyDamage(100);
        if (auto* t = On<ExplodeableObject>("Source")) t->ApplyDamage(100);
        Step(2);
        if (c.breakable >= 0) {
            EXPECT_NEAR(1000 - On<plat::BreakableObject>("Victim")->hitPoints, c.breakable, 1e-3);
        }
        EXPECT_NEAR(1000 - On<ExplosiveObject>("Victim")->hitPoints, c.drum, 1e-3);
        EXPECT_NEAR(1000 - On<ExplodeableObject>("Victim")->hitPoints, c.target, 1e-3);
    }
}

TEST_F(Blast, TheSphereSeesOnlyTheLayersOfTheMask) {
    Build({Obj("Drum", {}, Drum(10, 0, "", 1 << eng::kLayerCharacters)),
           Obj("Soldier", {3.5f, 0, 0}, Character(), eng::kLayerCharacters),
           Obj("Box", {0, 0, 3.5f}, R"({"type": "BoxCollider"}, )" + Body())});
    Detonate();
    Step(2);
    EXPECT_NEAR(Taken("Soldier"), 100, 1e-3);
    EXPECT_EQ(On<eng::Rigidbody>("Box")->velocity(), Vec3{});
}

}  // namespace
}  // namespace destructibles_test
