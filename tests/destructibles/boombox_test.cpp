// The configurable explosion and the camera shaker.
#include <gtest/gtest.h>

#include <cmath>

#include "destructibles/BoomBox.h"
#include "destructibles/CameraShaker.h"
#include "destructibles_world.h"
#include "engine/detail/scene_loader.h"
#include "engine/physics.h"

namespace destructibles_test {
namespace {

using eng::Vec3;

// SetUp registers the templates, Box builds a scene around one configured BoomBox, and Under reads
// back what an explosion put into a container. The pieces are triggers without gravity, so a
// velocity read after a few frames is due to the pushes under test alone.
class BoomBoxTest : public DestructiblesWorld {
protected:
    void SetUp() override {
        DestructiblesWorld::SetUp();
        // Pieces that only explosions move and that pass through one another, so that pieces
        // spawned at one point do not push each other apart; effects are plain markers.
        for (const char* name : {"Piece", "WreckA", "WreckB", "WreckC"})
            eng::SceneBuilder::DefineTemplate(std::string("DestructiblesTest/") + name,
                                              std::string(R"({"name": ")") + name +
                                                  R"(", "tag": "shrapnel", "components": [
                    {"type": "BoxCollider", "size": [0.2, 0.2, 0.2], "isTrigger": true},
                    {"type": "Rigidbody", "mass": 2, "useGravity": false}]})");
        eng::SceneBuilder::DefineTemplate("DestructiblesTest/Bare", R"({"name": "Bare"})");
        eng::SceneBuilder::DefineTemplate("DestructiblesTest/Fx", R"({"name": "Fx"})");
    }
    // The settings text is spliced in right behind the type, so it must be empty or start with a
    // comma. The returned reference points into the world and must not be used after the world is
    // cleared.
    BoomBox& Box(const std::string& settings, Vec3 at = {}) {
        Build({Obj("Boom", at, R"({"type": "BoomBox")" + settings + "}")});
        return *On<BoomBox>("Boom");
    }
    // Lists the direct children of a container. The result is empty both when the container is
    // missing and when it has no children, so a test that cares about the difference must look the
    // container up itself.
    std::vector<eng::GameObject*> Under(const char* container) {
        std::vector<eng::GameObject*> out;
        if (eng::GameObject* c = eng::FindByName(container))
            for (eng::Transform* t : c->transform.children())
                out.push_back(&t->gameObject());
        return out;
    }
};

TEST_F(BoomBoxTest, TheContainersAreFoundOrMadeOnTheFirstFrame) {
    // The tag marks the container that the scene brings along, so the count below shows that this
    // very object is still there. No Step follows: both containers are expected as soon as Build
    // returns.
    Build({Obj("Boom", {}, R"({"type": "BoomBox"})"),
           R"({"name": "_EffectsContainer", "tag": "Kept"})"});
    EXPECT_EQ(eng::FindAllWithTag("Kept").size(), 1u);
    ASSERT_NE(eng::FindByName("_ShrapnelContainer"), nullptr);
    // A second explosion makes no second container.
    Build({Obj("Boom2", {}, R"({"type": "BoomBox"})")});
    // Counts over all objects, because FindByName returns a single object and would not reveal a
    // duplicate.
    int shrapnelContainers = 0;
    for (eng::GameObject* o : world().AllObjects())
        shrapnelContainers += o->name == "_ShrapnelContainer";
    EXPECT_EQ(shrapnelContainers, 1);
}

TEST_F(BoomBoxTest, EffectsAndLightGoUnderTheContainerAtTheOriginSmokeStaysFree) {
    // The origin and the BoomBox stand at different points, so a position tells which of the two
    // was used: (1, 2, 3) for the effect and the light, (10, 0, 0) for the smoke.
    Build({Obj("Origin", {1, 2, 3}, ""), Obj("Boom", {10, 0, 0}, R"({"type": "BoomBox",
               "explosionParticles": {"generateParticles": true,
                                      "explosionEffect": "DestructiblesTest/Fx"},
               "lights": {"emitLight": true, "lightTemplate": "DestructiblesTest/Fx"},
               "smokeParticles": {"generateSmoke": true, "smokeSystem": "DestructiblesTest/Bare"},
               "shrapnel": {"shrapnelOrigin": "@Origin"}})")});
    On<BoomBox>("Boom")->Explode();
    auto effects = Under(BoomBox::kEffectsContainerName);
    // One explosion effect and one light. Both come from the same template, so the check does not
    // depend on their order.
    ASSERT_EQ(effects.size(), 2u);
    for (eng::GameObject* fx : effects)
        EXPECT_EQ(fx->transform.position(), (Vec3{1, 2, 3}));
    eng::GameObject* smoke = eng::FindByName("Bare(Clone)");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->transform.parent(), nullptr);
    EXPECT_EQ(smoke->transform.position(), (Vec3{10, 0, 0}));
    // Switched-off ingredients leave nothing behind, and no removal is scheduled.
    EXPECT_TRUE(Under(BoomBox::kShrapnelContainerName).empty());
    // The explosive force is off here, and it is with that force on that the object gets removed.
    // Half a second is well past the time by which ThePushMovesNearbyBodiesAndRemovesTheObject
    // finds it gone.
    Wait(0.5);
    EXPECT_NE(world().Find("Boom"), nullptr);
}

TEST_F(BoomBoxTest, ShrapnelCountIsDrawnFromMinInclusiveToMaxExclusive) {
    struct Case {
        int min, max;
        int lo, hi;  // the counts that may come out
    };
    // From 2 to 5 the draw may give 2, 3 or 4. Where the maximum is not above the minimum, as in 3
    // to 3 or 5 to 2, the minimum itself comes out.
    const Case cases[] = {{0, 0, 0, 0}, {3, 3, 3, 3}, {2, 5, 2, 4}, {5, 2, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
        // Each case builds another object named "Boom" and counts pieces in the container, so the
        // objects of the case before have to go first.
        world().Clear();
        BoomBox& boom = Box(R"(, "shrapnel": {"generateShrapnel": true, "shrapnelMin": )" +
                            std::to_string(c.min) + R"(, "shrapnelMax": )" + std::to_string(c.max) +
                            R"(, "shrapnelFragments": ["DestructiblesTest/Piece"]})");
        for (int round = 0; round < 10; ++round) {
            // Pieces of earlier rounds stay in the container, since no life span is set, so only
            // the growth belongs to this explosion.
            const size_t before = Under(BoomBox::kShrapnelContainerName).size();
            boom.Explode();
            const int n = static_cast<int>(Under(BoomBox::kShrapnelContainerName).size() - before);
            EXPECT_GE(n, c.lo);
            EXPECT_LE(n, c.hi);
        }
    }
}

TEST_F(BoomBoxTest, ShrapnelIsPushedWithinTheForceBoxAndScaledWithItsMass) {
    BoomBox& boom = Box(R"(, "shrapnel": {"generateShrapnel": true, "shrapnelMin": 12,
        "shrapnelMax": 12, "randomizeScale": true, "scaleVariation": 0.5,
        "shrapnelFragments": ["DestructiblesTest/Piece"]},
        "shrapnelForce": {"minForce": [-4, 2, -4], "maxForce": [4, 6, 4]})");
    boom.Explode();
    // With twelve pieces this is the draw of the last one only; the velocities further down check
    // the others.
    const Vec3 last = boom.lastRandomForce();
    EXPECT_GE(last.y, 2);
    EXPECT_LE(last.y, 6);
    auto pieces = Under(BoomBox::kShrapnelContainerName);
    ASSERT_EQ(pieces.size(), 12u);
    for (eng::GameObject* p : pieces) {
        // One factor between 1 - 0.5 and 1 + 0.5 serves all three axes. The mass becomes that
        // factor instead of being multiplied by it: a piece scaled to 1.2 weighs 1.2, not 2.4,
        // although the template's mass is 2.
        const Vec3 s = p->transform.localScale;
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.y, s.z);
        EXPECT_GE(s.x, 0.5f);
        EXPECT_LE(s.x, 1.5f);
        EXPECT_FLOAT_EQ(p->GetComponent<eng::Rigidbody>()->mass, s.x);
    }
    Step(2);  // at least one physics step
    // A force added once over one physics step: speed = force / mass × 0.02 s, upwards.
    for (eng::GameObject* p : pieces) {
        // Speed times mass gives back force times step time, whatever the mass, so the same limits
        // hold for each piece: 2 × 0.02 = 0.04 up to 6 × 0.02 = 0.12, with 1% allowed for
        // rounding.
        const Vec3 v = p->GetComponent<eng::Rigidbody>()->velocity();
        const float m = p->GetComponent<eng::Rigidbody>()->mass;
        EXPECT_GE(v.y * m, 2 * 0.02f * 0.99f);
        EXPECT_LE(v.y * m, 6 * 0.02f * 1.01f);
    }
}

TEST_F(BoomBoxTest, AScaleThatWouldVanishKeepsTheTemplatesScaleAndMass) {
    BoomBox& boom = Box(R"(, "shrapnel": {"generateShrapnel": true, "shrapnelMin": 40,
        "shrapnelMax": 40, "randomizeScale": true, "scaleVariation": 3,
        "shrapnelFragments": ["DestructiblesTest/Piece"]})");
    boom.Explode();
    int kept = 0;
    for (eng::GameObject* p : Under(BoomBox::kShrapnelContainerName)) {
        // A scale that was applied brings an equal mass with it, so scale 1 together with mass 2
        // can only be an untouched template.
        const float s = p->transform.localScale.x;
        const float m = p->GetComponent<eng::Rigidbody>()->mass;
        EXPECT_GT(s, 0);
        if (s == 1 && m == 2)
            ++kept;
        else
            EXPECT_FLOAT_EQ(m, s);
    }
    // Draws between −2 and 4: about a third of them are 0 or less.
    EXPECT_GT(kept, 3);
    // Of 40 pieces about 13 should be kept. The limits lie far from that on both sides so that the
    // random draws do not upset the test.
    EXPECT_LT(kept, 30);
}

TEST_F(BoomBoxTest, ShrapnelWithALifeSpanGoesWhenItRunsOut) {
    BoomBox& boom = Box(R"(, "shrapnel": {"generateShrapnel": true, "shrapnelMin": 3,
        "shrapnelMax": 3, "lifeSpan": 0.5, "shrapnelFragments": ["DestructiblesTest/Piece"]})");
    boom.Explode();
    EXPECT_EQ(Under(BoomBox::kShrapnelContainerName).size(), 3u);
    // The two waits bracket the life span of 0.5 s: the pieces are still there after 0.45 s and
    // gone after 0.55 s.
    Wait(0.45);
    EXPECT_EQ(Under(BoomBox::kShrapnelContainerName).size(), 3u);
    Wait(0.1);
    EXPECT_TRUE(Under(BoomBox::kShrapnelContainerName).empty());
}

// Within one explosion the wreck is thrown before the shrapnel draws its force, so it gets the
// push stored by the explosion before, and none at all the first time.
TEST_F(BoomBoxTest, WreckIsThrownWithThePushOfTheLastShrapnelPieceOfTheExplosionBefore) {
    BoomBox& boom = Box(R"(, "wreckage": {"generateWreckage": true, "wreckedObject": [
            "DestructiblesTest/WreckA", "DestructiblesTest/WreckB", "DestructiblesTest/WreckC"]},
        "shrapnel": {"generateShrapnel": true, "shrapnelMin": 1, "shrapnelMax": 1,
            "shrapnelFragments": ["DestructiblesTest/Piece"]})",
                        {0, 0, 0});
    boom.Explode();
    // Has to be read before the second explosion, whose own shrapnel overwrites it.
    const Vec3 firstPush = boom.lastRandomForce();
    Step(2);
    // The first explosion's wreck had nothing drawn yet.
    for (const char* n : {"WreckA(Clone)", "WreckB(Clone)", "WreckC(Clone)"}) {
        eng::GameObject* w = eng::FindByName(n);
        ASSERT_NE(w, nullptr) << n;
        EXPECT_EQ(w->GetComponent<eng::Rigidbody>()->velocity(), Vec3{});
        // The second explosion's wrecks bear the same names. Removing these at once makes sure
        // that the lookup below finds the new ones.
        world().DestroyImmediate(w);
    }

    boom.Explode();
    Step(2);
    // The factor is 0.02 / 2 = 0.01, so a push of 100 would give a speed of 1.
    const Vec3 expected = firstPush * (0.02f / 2);  // force over one step of a 2-unit mass
    // Each wreck has its own offset by its place in the list. The BoomBox stands at the origin, so
    // the offsets are also world positions; the tolerance below leaves room for the flight during
    // the two frames.
    const Vec3 offsets[] = {{2.5f, 2.5f, 0}, {-2.5f, 5, 0}, {0, 9, 0}};
    const char* names[] = {"WreckA(Clone)", "WreckB(Clone)", "WreckC(Clone)"};
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* w = eng::FindByName(names[i]);
        ASSERT_NE(w, nullptr);
        const Vec3 v = w->GetComponent<eng::Rigidbody>()->velocity();
        EXPECT_NEAR(v.x, expected.x, 1e-4f);
        EXPECT_NEAR(v.y, expected.y, 1e-4f);
        EXPECT_NEAR(v.z, expected.z, 1e-4f);
        EXPECT_LT(Distance(w->transform.position(), offsets[i]), 0.05f);
    }
}

TEST_F(BoomBoxTest, TheDirectionalPushFollowsTheUpAxis) {
    // Turning by -90 degrees about z tips the up axis over to +x. The random force box is all
    // zero, so the directional push is the only one left.
    Build({R"({"name": "Aim", "transform": {"rotation": [0, 0, -90]}})",
           Obj("Boom", {}, R"({"type": "BoomBox",
               "forceDirection": {"useForceDirection": true, "directionTransform": "@Aim",
                                  "directionStrength": 50},
               "shrapnelForce": {"minForce": [0, 0, 0], "maxForce": [0, 0, 0]},
               "shrapnel": {"generateShrapnel": true, "shrapnelMin": 1, "shrapnelMax": 1,
                            "shrapnelFragments": ["DestructiblesTest/Piece"]}})")});
    On<BoomBox>("Boom")->Explode();
    Step(2);
    auto pieces = Under(BoomBox::kShrapnelContainerName);
    ASSERT_EQ(pieces.size(), 1u);
    const Vec3 up = eng::FindByName("Aim")->transform.up();
    const Vec3 v = pieces[0]->GetComponent<eng::Rigidbody>()->velocity();
    // 50 × 0.02 / 2 gives a speed of 0.5 along the tipped axis.
    const Vec3 expected = up * (50 * 0.02f / 2);
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
}

TEST_F(BoomBoxTest, ThePushMovesNearbyBodiesAndRemovesTheObject) {
    Build({Obj("Boom", {}, R"({"type": "BoomBox",
               "explosiveForce": {"addExplosiveForce": true, "explosionRadius": 5,
                                  "explosionPower": 100}})"),
           Obj("Near", {2, 0, 0}, R"({"type": "BoxCollider"}, )" + Body()),
           Obj("Far", {0, 0, 8}, R"({"type": "BoxCollider"}, )" + Body())});
    On<BoomBox>("Boom")->Explode();
    Step(2);
    EXPECT_GT(On<eng::Rigidbody>("Near")->velocity().x, 0);
    EXPECT_EQ(On<eng::Rigidbody>("Far")->velocity(), Vec3{});
    // The removal is delayed: the object outlives the two frames of the push and is gone only
    // after the further wait.
    EXPECT_NE(world().Find("Boom"), nullptr);
    Wait(0.1);
    EXPECT_EQ(world().Find("Boom"), nullptr);
}

TEST_F(BoomBoxTest, MissingTemplatesAreReportedNotFatal) {
    // Each of the four ingredients is switched on with something left out. The wreckage names one
    // object of the possible three, and that one must still appear.
    BoomBox& boom = Box(R"(,
        "wreckage": {"generateWreckage": true, "wreckedObject": ["DestructiblesTest/WreckA"]},
        "explosionAudio": {"playExplosionAudio": true},
        "shrapnel": {"generateShrapnel": true, "shrapnelMin": 2, "shrapnelMax": 2},
        "lights": {"emitLight": true})");
    // Drops what building the scene logged, so that only the explosion's warnings are counted.
    ClearTrace();
    boom.Explode();
    EXPECT_NE(eng::FindByName("WreckA(Clone)"), nullptr);
    int warnings = 0;
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    for (const std::string& line : trace())
        warnings += line.rfind("log warning:", 0) == 0;
    EXPECT_EQ(warnings, 4);
}

// The strength of the shake is a static member, shared by all cameras, so the tests set it on the
// class and not on the camera they built. Both run it down to 0.
class Shaker : public DestructiblesWorld {
protected:
    CameraShaker& Camera(bool keep) {
        Build({R"({"name": "Cam", "transform": {"position": [1, 2, 3]}, "components": [
                   {"type": "CameraShaker", "keepInitialPosition": )" +
               std::string(keep ? "true" : "false") + "}]}"});
        return *On<CameraShaker>("Cam");
    }
    Vec3 Position() { return eng::FindByName("Cam")->transform.position(); }
};

TEST_F(Shaker, AShakeOfTenLastsFiveFramesAndShrinks) {
    CameraShaker& cam = Camera(true);
    const Vec3 home{1, 2, 3};
    CameraShaker::shake = 10;
    // The strength drops by 2 a frame, and the offset is bounded by what is left after the drop:
    // with 8 left, x may move by 0.4 × 8 × 0.002 = 0.0064 and y and z by half of that. The frame
    // that reaches 0 still counts as shaking; the one after it does not.
    for (float left : {8.0f, 6.0f, 4.0f, 2.0f, 0.0f}) {
        Step();
        EXPECT_EQ(CameraShaker::shake, left);
        EXPECT_TRUE(cam.shaking());
        const Vec3 d = Position() - home;
        EXPECT_LE(std::fabs(d.x), 0.4f * left * 0.002f + 1e-6f);
        EXPECT_LE(std::fabs(d.y), 0.2f * left * 0.002f + 1e-6f);
        EXPECT_LE(std::fabs(d.z), 0.2f * left * 0.002f + 1e-6f);
    }
    EXPECT_EQ(Position(), home);  // the last offset is scaled by 0
    Step();
    EXPECT_FALSE(cam.shaking());
}

TEST_F(Shaker, WithoutAKeptHomeTheCameraWanders) {
    Camera(false);
    const Vec3 home{1, 2, 3};
    // At 2 a frame, 200 lasts for exactly the 100 frames of the loop, which is why the strength is
    // 0 after it.
    CameraShaker::shake = 200;
    bool strayed = false;
    Vec3 last = home;
    for (int frame = 0; frame < 100; ++frame) {
        Step();
        const float bound = 0.4f * CameraShaker::shake * 0.002f + 1e-6f;
        // Each offset is measured from where the last one left the camera...
        EXPECT_LE(std::fabs((Position() - last).x), bound);
        // ...so the offsets add up and the camera drifts past what one offset can reach.
        strayed = strayed || std::fabs((Position() - home).x) > bound;
        last = Position();
    }
    EXPECT_TRUE(strayed);
    EXPECT_EQ(CameraShaker::shake, 0);
    Step(3);
    EXPECT_EQ(Position(), last);  // the shake is over; the position is not restored
}

}  // namespace
}  // namespace destructibles_test
