// The small effect components: particle chances, fading and flickering lights, self-removing
// particle systems, hidden renderers, the box emitter and the scene clearer.
#include <gtest/gtest.h>

#include <cmath>

#include "destructibles/BoxEmitter.h"
#include "destructibles/ClearScene.h"
#include "destructibles/GenerateParticles.h"
#include "destructibles/LightDecay.h"
#include "destructibles_world.h"
#include "engine/detail/scene_loader.h"
#include "engine/input.h"
#include "engine/render.h"

namespace destructibles_test {
namespace {

using eng::Vec3;

// Fixture for scenes made of one or two effect components. A test builds its scene, lets frames
// run, then looks objects up again by name. Several tests clear the world and build again, so a
// name such as "P0" or "Flash" refers to the latest scene only.
class Effects : public DestructiblesWorld {
protected:
    void SetUp() override {
        DestructiblesWorld::SetUp();
        // Templates are registered before a scene runs, because GenerateParticles and BoxEmitter
        // name them by path. The crate carries the "box" tag by which its test finds the copies.
        eng::SceneBuilder::DefineTemplate("DestructiblesTest/Sparks", R"({"name": "Sparks"})");
        eng::SceneBuilder::DefineTemplate("DestructiblesTest/Crate",
                                          R"({"name": "Crate", "tag": "box"})");
    }
    // `count` objects with the given chance; returns how many spawned their particles.
    int Spawned(int chance, int count) {
        // Starting from an empty world keeps clones of an earlier call in the same test out of
        // this count.
        world().Clear();
        std::vector<std::string> objects;
        for (int i = 0; i < count; ++i)
            objects.push_back(Obj("P" + std::to_string(i), {},
                                  R"({"type": "GenerateParticles",
                "particles": "DestructiblesTest/Sparks", "particleChance": )" +
                                      std::to_string(chance) + "}"));
        // Warnings counted after a call then belong to that call alone, which the exact count of
        // three for a zero chance relies on.
        ClearTrace();
        Build(objects);
        int n = 0;
        for (eng::GameObject* o : world().AllObjects())
            if (o->name == "Sparks(Clone)") {
                // Clones must hang under some parent rather than lie loose in the scene; which
                // parent is not checked.
                EXPECT_NE(o->transform.parent(), nullptr);
                ++n;
            }
        return n;
    }
    // The light must still exist: a missing object or component gives a null pointer here, so this
    // does not suit a light that may have been removed.
    float Intensity(const std::string& name) { return On<eng::Light>(name)->intensity; }
};

// The expected 490 fits a share of (chance − 1) / 99: 49/99 of 990 is 490, a chance of 1 gives
// none, and 100 or more gives all. The bounds of 420 and 560 lie about 4.5 standard deviations
// from the mean, so a random failure is very rare.
TEST_F(Effects, ParticleChances) {
    EXPECT_EQ(Spawned(1, 300), 0);
    EXPECT_EQ(Spawned(100, 50), 50);
    EXPECT_EQ(Spawned(250, 50), 50);
    const int half = Spawned(50, 990);  // expected 490
    EXPECT_GT(half, 420);
    EXPECT_LT(half, 560);
}

TEST_F(Effects, AZeroOrNegativeParticleChanceWarnsAndSpawnsNothing) {
    EXPECT_EQ(Spawned(-5, 200), 0);
    EXPECT_TRUE(Traced(
        "log warning: ParticleChance is an invalid number. Clamping the value to make it valid"));
    // The world still holds the 200 objects made with −5. Their chance has become 1, which spawns
    // nothing either.
    EXPECT_EQ(On<GenerateParticles>("P0")->particleChance, 1);
    EXPECT_EQ(Spawned(0, 3), 0);
    // Zero has a warning of its own, logged once for each of the three objects.
    EXPECT_EQ(CountTraced("log warning: ParticleChance is zero. Consider disabling the script "
                          "since no particles will be generated"),
              3);
}

TEST_F(Effects, ALightFadesByTheSameShareEachSecondAtAnyFrameRate) {
    // Uses BuildScene directly, as Build would add a frame of the fixture's own length. Half a
    // second is then 15 frames at 30 fps and 30 frames at 60 fps, all of equal length.
    auto fadeFor = [&](float fps) {
        world().Clear();
        BuildScene(R"({"objects": [{"name": "Flash", "components": [
            {"type": "Light", "intensity": 8}, {"type": "LightDecay", "lightTime": 1}]}]})");
        for (int i = 0; i < static_cast<int>(fps / 2); ++i)
            world().RunFrame(1 / fps);
        return Intensity("Flash");
    };
    const float at30 = fadeFor(30), at60 = fadeFor(60);
    // 8 × (1 − dt)^(0.5 / dt): about 8 × e^−0.5 = 4.85.
    EXPECT_NEAR(at30, 8 * std::pow(1 - 1 / 30.0f, 15), 1e-3);
    EXPECT_NEAR(at60, 8 * std::pow(1 - 1 / 60.0f, 30), 1e-3);
    // The two rates agree closely but not exactly: about 4.81 at 30 fps against 4.83 at 60 fps,
    // some 0.4 % apart.
    EXPECT_NEAR(at30, at60, 0.01f * at60);  // within 1 %
}

TEST_F(Effects, ALightIsRemovedOnceItIsNearlyOut) {
    struct Case {
        const char* name;
        float intensity, lightTime;
        bool goneAfterFirstFrame;
    };
    // The first three lights must go within the single frame that is run, including the one whose
    // lightTime of zero cannot serve as a divisor. The slow fade shows that a light still bright
    // is left alone.
    const Case cases[] = {
        {"starts below the threshold", 0.04f, 1, true},
        {"fades in less than a frame", 5, 0.001f, true},
        {"no time constant", 5, 0, true},
        {"a slow fade", 5, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().Clear();
        BuildScene(R"({"objects": [{"name": "Flash", "components": [
            {"type": "Light", "intensity": )" +
                   Num(c.intensity) + R"(}, {"type": "LightDecay", "lightTime": )" +
                   Num(c.lightTime) + "}]}]}");
        Step();
        EXPECT_EQ(world().Find("Flash") == nullptr, c.goneAfterFirstFrame);
    }
}

TEST_F(Effects, AFlickeringLightStaysInItsBoundsAndOverridesOtherChanges) {
    Build({R"({"name": "A", "components": [{"type": "Light"},
              {"type": "Lightflicker", "minFlickerIntensity": 1, "maxFlickerIntensity": 3}]})",
           R"({"name": "B", "components": [{"type": "Light"},
              {"type": "Lightflicker", "minFlickerIntensity": 1, "maxFlickerIntensity": 3}]})"});
    // Both start outside the flicker range, so the first sample replaces them.
    float lo = 10, hi = -10;
    bool apart = false;
    for (int i = 0; i < 240; ++i) {
        // Zero lies below the minimum of 1, so the lower bound checked later holds only if the
        // flicker sets the intensity afresh in each frame instead of scaling what it finds.
        On<eng::Light>("A")->intensity = 0;  // a fade by someone else
        Step();
        const float a = Intensity("A");
        lo = std::min(lo, a);
        hi = std::max(hi, a);
        // One clear difference in 240 frames is enough, since two independent lights may cross now
        // and then.
        apart = apart || std::fabs(a - Intensity("B")) > 0.05f;
    }
    EXPECT_GE(lo, 1);
    EXPECT_LE(hi, 3);
    EXPECT_GT(hi - lo, 0.1f);  // it moves
    EXPECT_TRUE(apart);        // and not in step with its neighbour
}

TEST_F(Effects, AParticleObjectGoesWhenItsSystemStops) {
    Build({R"({"name": "Puff", "components": [{"type": "ParticleSystem", "duration": 0.5},
              {"type": "DestroyParticleSystem"}]})",
           R"({"name": "Looping", "components": [{"type": "ParticleSystem", "loop": true},
              {"type": "DestroyParticleSystem"}]})"});
    // The checks at about 0.4 and 0.6 seconds bracket the 0.5-second duration. The looping system
    // is the control: it does not stop, so its object must stay.
    Wait(0.4);
    EXPECT_NE(world().Find("Puff"), nullptr);
    Wait(0.2);
    EXPECT_EQ(world().Find("Puff"), nullptr);
    EXPECT_NE(world().Find("Looping"), nullptr);
}

TEST_F(Effects, TheRendererIsHiddenOnTheFirstFrame) {
    Build({R"({"name": "Marker", "components": [{"type": "Renderer"},
              {"type": "DisableRenderer"}]})"});
    EXPECT_FALSE(On<eng::Renderer>("Marker")->enabled());
}

TEST_F(Effects, EachPressDropsABoxNearTheEmitter) {
    Build({R"({"name": "Spout", "transform": {"position": [10, 5, -2]}})",
           R"({"name": "Emitter", "components": [{"type": "BoxEmitter",
               "boxes": ["DestructiblesTest/Crate"], "emitter": "@Spout"}]})"});
    auto* emitter = On<BoxEmitter>("Emitter");
    bool sawLow = false, sawHigh = false;
    // No frame runs between presses, so a press must create its crate at once and the crates are
    // examined where they were dropped.
    for (int i = 0; i < 200; ++i)
        emitter->PointerDown({});
    auto crates = eng::FindAllWithTag("box");
    ASSERT_EQ(crates.size(), 200u);
    for (eng::GameObject* c : crates) {
        const Vec3 d = c->transform.position() - Vec3{10, 5, -2};
        EXPECT_EQ(d.y, 0);
        for (float v : {d.x, d.z}) {
            // Exact comparison works because the spout's coordinates and the whole-number offsets
            // are small integers, which a float holds without rounding.
            EXPECT_EQ(v, std::round(v));
            EXPECT_GE(v, -4);
            EXPECT_LE(v, 3);
            sawLow = sawLow || v == -4;
            sawHigh = sawHigh || v == 3;
        }
        EXPECT_EQ(c->transform.parent(), nullptr);
    }
    // Both ends of the −4 to 3 range must turn up, on either axis. With eight equally likely
    // values and 400 draws, missing one is practically impossible.
    EXPECT_TRUE(sawLow && sawHigh);
}

TEST_F(Effects, ReleasingOverTheClearerRemovesBoxesAndShrapnelOnly) {
    Build({R"({"name": "Clearer", "components": [{"type": "ClearScene"}]})",
           R"({"name": "B1", "tag": "box"})", R"({"name": "B2", "tag": "box"})",
           R"({"name": "S1", "tag": "shrapnel"})", R"({"name": "Other", "tag": "Explodeable"})"});
    // Only the tag decides what goes: "Other" has a different tag and survives, as does the
    // untagged clearer itself.
    On<ClearScene>("Clearer")->PointerUp({});
    Step();
    EXPECT_TRUE(eng::FindAllWithTag("box").empty());
    EXPECT_TRUE(eng::FindAllWithTag("shrapnel").empty());
    EXPECT_NE(world().Find("Other"), nullptr);
    // Nothing left to clear is fine too.
    On<ClearScene>("Clearer")->RemoveOldObjects();
    Step();
    EXPECT_NE(world().Find("Clearer"), nullptr);
}

}  // namespace
}  // namespace destructibles_test
