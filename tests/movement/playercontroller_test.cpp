// The character controller on its capsule body: jumping and its interval, crouching guarded by
// the ray, running only forward, falls, health text and flash, pain sounds, death, walking
// without input, and the body never passing through what it walks or falls into.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/time.h"
#include "movement_world.h"

namespace movement_test {
namespace {

using eng::Vec3;

// Each test builds the yard, drives the controller through input or direct calls, runs frames and
// then reads its fields, the body, the sounds or the camera. Tests with a table of cases clear the
// world and build a new rig for each one. Those that measure an exact loss of health set regen to
// 0, because healing between the hit and the reading would blur it. Expected positions follow from
// the sizes in the scene text, with the capsule's radius of 0.4 taken off at walls.
class PlayerControllerTest : public MovementWorld {};

TEST_F(PlayerControllerTest, HeldJumpJumpsOnceThenAgainOnlyAnIntervalAfterTheLastAirborneFrame) {
    Build("", R"(, "jumpHeight": 6, "regen": 0)");
    eng::Input::SetButton("Jump", true);
    // It starts in the air: its first frame is airborne and lands.
    std::vector<double> takeOffs, landings;
    // Starting from false makes the first ground contact count as a landing. The lists therefore
    // pair up by index: landings[k] is the one that comes before takeOffs[k].
    bool wasGrounded = false;
    for (int i = 0; i < 7 * kFps; ++i) {
        Step();
        const bool grounded = body().isGrounded();
        if (wasGrounded && !grounded) takeOffs.push_back(eng::Time::time());
        if (!wasGrounded && grounded) landings.push_back(eng::Time::time());
        wasGrounded = grounded;
    }
    // One take-off would not show that a held button jumps again, so at least two are required.
    ASSERT_GE(takeOffs.size(), 2u);
    // Guards the access to landings[k] in the loop below.
    ASSERT_GE(landings.size(), takeOffs.size());
    // Each jump waits a whole interval after the last airborne frame (the landing's), then
    // comes at once; never a second one in the air.
    for (size_t k = 0; k < takeOffs.size(); ++k) {
        const double gap = takeOffs[k] - landings[k];
        EXPECT_GT(gap, 1.5) << k;
        EXPECT_LT(gap, 1.5 + 2.0 / kFps) << k;
        // The last jump may still be in the air when the 7 seconds end, so its landing is checked
        // only if there is one.
        if (k + 1 < landings.size()) {
            EXPECT_LT(landings[k + 1], takeOffs[k] + 1) << k;
        }
    }
}

TEST_F(PlayerControllerTest, CrouchingIsRefusedUnderAMaskedObstacleWithin2Point2Units) {
    struct Case {
        const char* name;
        float ceiling;  // underside above the feet; 0: none
        int layer;      // of the obstacle
        bool startCrouched;
        bool crouchedAfter;
    };
    // The ray guards both directions: at 2.1 a standing body fits and still may not crouch, and at
    // 1.5 a crouched one may not rise. At 2.4 the ceiling is beyond the 2.2 of the ray. The mask
    // of 1 holds layer 0 alone, so the obstacle on layer 5 is not seen.
    const Case cases[] = {
        {"open sky: crouches", 0, 0, false, true},
        {"open sky: stands up", 0, 0, true, false},
        {"ceiling at 2.1: cannot crouch", 2.1f, 0, false, false},
        {"ceiling at 1.5: cannot stand up", 1.5f, 0, true, true},
        {"ceiling at 2.4: crouches", 2.4f, 0, false, true},
        {"ceiling on a layer outside the mask", 2.1f, 5, false, true},
    };
    for (const Case& k : cases) {
        world().Clear();
        std::string ceiling;
        // The box is 0.2 thick, so its centre goes 0.1 above the wanted underside: 2.1 puts it at
        // 2.2.
        if (k.ceiling > 0)
            ceiling = R"(, {"name": "Ceiling", "layer": )" + std::to_string(k.layer) +
                      R"(, "transform": {"position": [0, )" + std::to_string(k.ceiling + 0.1f) +
                      R"(, 0]}, "components": [{"type": "BoxCollider", "size": [4, 0.2, 4]}]})";
        // The capsule has to match the starting stance; built 2 high, it would begin inside the
        // ceiling at 1.5.
        bodyHeight = k.startCrouched ? 1 : 2;
        Build(ceiling, std::string(R"(, "crouching": )") + (k.startCrouched ? "true" : "false"));
        Settle();
        eng::Input::PressButton("Crouch");
        Step(2);
        EXPECT_EQ(pc().crouching, k.crouchedAfter) << k.name;
        // The camera eases to its new height, so it gets 60 frames before the eye level is
        // compared.
        Step(60);
        EXPECT_FLOAT_EQ(body().height, k.crouchedAfter ? 1 : 2) << k.name;
        EXPECT_NEAR(camera().transform.localPosition.y, k.crouchedAfter ? 0.9f : 1.75f, 0.05f)
            << k.name;
        eng::Input::Reset();
    }
}

TEST_F(PlayerControllerTest, RunningNeedsForwardMotion) {
    struct Case {
        const char* name;
        float h, v;
        bool crouched;
        float speed;
    };
    // Fire2 is held in every case, so only direction and stance decide: 8 running, 4 walking, 1
    // crouched. Forward and aside must still give 8 for the body's velocity, not 8 * 1.41, so a
    // diagonal is no faster.
    const Case cases[] = {
        {"forward", 0, 1, false, 8},         {"strafing", 1, 0, false, 4},
        {"backwards", 0, -1, false, 4},      {"forward and aside", 1, 1, false, 8},
        {"crouched forward", 0, 1, true, 1},
    };
    for (const Case& k : cases) {
        world().Clear();
        Build("", std::string(R"(, "crouching": )") + (k.crouched ? "true" : "false"));
        Settle();
        eng::Input::SetButton("Fire2", true);
        Stick(k.h, k.v);
        Step(30);
        EXPECT_FLOAT_EQ(pc().speed, k.speed) << k.name;
        EXPECT_EQ(pc().running, k.speed == 8) << k.name;
        // The body moves at that speed.
        EXPECT_NEAR(body().velocity().Length(), k.speed, 0.1f) << k.name;
        eng::Input::Reset();
    }
}

TEST_F(PlayerControllerTest, ALandingAfterMoreThanTheThresholdCostsAirTimeTimesTwiceTheDamage) {
    struct Case {
        const char* name;
        float height;
        bool hurts;
    };
    // With gravity 20 a fall of 90 lasts 3 s; one of 38 just under 2 s.
    for (const Case& k : {Case{"3 s", 90, true}, Case{"2 s or less", 38, false}}) {
        world().Clear();
        Build("", R"(, "falldamage": 10, "regen": 0)", "[0, " + std::to_string(k.height) + ", 0]");
        // Stops on the landing frame itself, because airTime is read for that frame; the 5 seconds
        // only bound the wait.
        for (int i = 0; i < 5 * kFps && !body().isGrounded(); ++i)
            Step();
        ASSERT_TRUE(body().isGrounded()) << k.name;
        const float airTime = pc().airTime;  // of the landing frame
        const float lost = 1000 - pc().hitpoints;
        if (k.hurts) {
            EXPECT_NEAR(airTime, 3, 0.05f) << k.name;
            // The first check ties the loss to the air time the controller counted, the second to
            // the physics: sqrt(2 * 90 / 20) = 3 s, times 10, times 2, is 60 of the 1000 hit
            // points.
            EXPECT_NEAR(lost, airTime * 10 * 2, 0.5f) << k.name;
            EXPECT_NEAR(lost, 60, 1) << k.name;
        } else {
            EXPECT_LE(airTime, 2) << k.name;
            EXPECT_EQ(lost, 0) << k.name;
        }
    }
}

TEST_F(PlayerControllerTest, HealthTextRoundsHalvesToEvenAndTheFlashFollowsLostHealth) {
    // The readout is a tenth of the hit points, with halves going to the even number: 15 is 1.5
    // and shows 2, 25 is 2.5 and also shows 2, 995 is 99.5 and shows 100. Negative values are not
    // clamped: -6 is -0.6 and shows -1.
    const std::pair<float, int> readouts[] = {{1000, 100}, {5, 0},     {15, 2}, {25, 2},
                                              {994, 99},   {995, 100}, {-4, 0}, {-6, -1}};
    for (auto [hp, shown] : readouts)
        EXPECT_EQ(playercontroller::HealthReadout(hp), shown) << hp;

    Build("", R"(, "regen": 0)");
    auto& text = *world().Find("Health")->GetComponent<eng::Text>();
    auto& flash = *world().Find("Flash")->GetComponent<eng::Image>();
    Step();
    EXPECT_EQ(text.text, "100");
    EXPECT_EQ(flash.color.a, 0) << "clear at once on the first frame";
    // Written straight into the field, past Damage(), which shows that the text and the flash
    // follow the value itself.
    pc().hitpoints = 15;
    Step();
    EXPECT_EQ(text.text, "2");
    // The flash eases towards its target, 1 - 15 / 1000 = 0.985, and has 180 frames to get there.
    Step(180);
    EXPECT_NEAR(flash.color.a, 1 - 15.0f / 1000, 0.01f);
}

TEST_F(PlayerControllerTest, RegenerationStopsAtTheMaximum) {
    Build("", R"(, "hitpoints": 900)");
    Wait(0.5);
    // Healing runs at 100 a second, so half a second lifts 900 to 950.
    EXPECT_NEAR(pc().hitpoints, 950, 2);
    Wait(1);
    EXPECT_GE(pc().hitpoints, 1000);
    // The last addition may step over 1000, but by no more than one frame's share, 100 / kFps.
    EXPECT_LT(pc().hitpoints, 1000 + 100.0f / kFps + 0.01f);
}

TEST_F(PlayerControllerTest, DamageKicksTheViewAndNeverPlaysTheSamePainSoundTwiceInARow) {
    Build("", R"(, "regen": 0)");
    Settle();
    std::vector<std::string> played;
    for (int i = 0; i < 12; ++i) {
        // Each hit is made with the voice source silent, so the clip read afterwards belongs to
        // that hit.
        voice().Stop();
        pc().Damage(30);
        played.push_back(voice().clip.name);
        EXPECT_GE(voice().pitch, 0.9f);
        EXPECT_LE(voice().pitch, 1.0f);
    }
    EXPECT_FLOAT_EQ(pc().hitpoints, 1000 - 12 * 30);
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_NE(played[i], played[i - 1]) << i;
    EXPECT_GT(camera().GetComponent<camerarotate>()->kick(), 0);

    // While the footsteps play, a hit makes no pain sound.
    Stick(0, 1);
    Step(20);
    // The silence below means something only if the footsteps really are playing at the moment of
    // the hit.
    ASSERT_TRUE(steps().isPlaying());
    // A pain sound left over from the loop would otherwise be taken for a new one.
    voice().Stop();
    pc().Damage(1);
    EXPECT_FALSE(voice().isPlaying());
}

TEST_F(PlayerControllerTest, OutOfHitPointsTheCorpseTakesThePlayersPlace) {
    Build("", R"(, "regen": 0)", "[3, 0, 4]");
    Settle();
    pc().Damage(2000);
    // The player is replaced by the time the next frame has run, so the test looks for the corpse
    // only after a step.
    Step();
    EXPECT_EQ(world().Find("Player"), nullptr);
    eng::GameObject* corpse = world().Find("DeadPlayer(Clone)");
    ASSERT_NE(corpse, nullptr);
    // The player was built away from the origin, so a corpse left at a default position would fail
    // here.
    EXPECT_NEAR(corpse->transform.position().x, 3, 0.01f);
    EXPECT_NEAR(corpse->transform.position().z, 4, 0.01f);
}

TEST_F(PlayerControllerTest, WithoutInputResponseItStillFallsAndJumps) {
    Build("", R"(, "respondstoInput": false, "jumpHeight": 6, "nextjump": 0)", "[0, 3, 0]");
    // The stick stays forward for the whole test, so an unchanged z shows that walking input is
    // ignored in the fall, on the ground and in the jump.
    Stick(0, 1);
    Settle();
    EXPECT_NEAR(feet().y, 0, 0.05f) << "fell";
    EXPECT_NEAR(feet().z, 0, 1e-3f) << "did not walk";
    Step(100);  // past the jump interval
    eng::Input::PressButton("Jump");
    // The highest point is recorded as it goes, since the body may be back on the ground when the
    // 60 frames are over.
    float top = 0;
    for (int i = 0; i < 60; ++i) {
        Step();
        top = std::max(top, feet().y);
    }
    EXPECT_GT(top, 0.5f) << "jumped";
    EXPECT_NEAR(feet().z, 0, 1e-3f);
}

TEST_F(PlayerControllerTest, WalkingFollowsTheCameraYawAndDrivesAnimatorsAndFootsteps) {
    Build();
    Settle();
    player().transform.SetEulerAngles({0, 90, 0});  // facing +x
    Stick(0, 1);
    Step(60);
    // Walking at 4 units a second for 60 frames covers about 4 units, along x because of the yaw
    // of 90.
    EXPECT_NEAR(feet().x, 4, 0.3f);
    EXPECT_NEAR(feet().z, 0, 0.05f);
    EXPECT_EQ(steps().clip.name, "walkloop");
    EXPECT_TRUE(steps().isPlaying());
    for (const char* name : {"Camera", "Weapons"}) {
        auto* a = world().Find(name)->GetComponent<eng::Animator>();
        EXPECT_TRUE(a->GetBool("grounded")) << name;
        EXPECT_FALSE(a->GetBool("jump")) << name;
        EXPECT_GT(a->GetFloat("speed"), 1) << name << " damped towards 4";
        EXPECT_LT(a->GetFloat("speed"), 4) << name;
    }
    eng::Input::SetButton("Fire2", true);
    Step(30);
    EXPECT_EQ(steps().clip.name, "runloop");
    Stick(0, 0);
    Step(5);
    EXPECT_FALSE(steps().isPlaying()) << "standing still pauses the footsteps";
}

TEST_F(PlayerControllerTest, TheViewTurnsWithThePointerAndARightHalfDragAndKicksUpOnHits) {
    Build();
    Settle();
    Console("input mouse 90 0\nframes 1");
    EXPECT_NEAR(player().transform.eulerAngles().y, 18, 0.01f) << "9 units of Mouse X, 2 each";
    // A finger dragged on the right half turns the view; one on the left half does not.
    Console(
        "input touch 0 began 900 400\ninput touch 0 moved 950 400\n"
        "input touch 1 began 200 400\ninput touch 1 moved 260 400\nframes 2");
    // 18 from the mouse plus 50 * 0.2 = 10 from the right finger. The left finger moved 60 pixels
    // and would have added another 12.
    EXPECT_NEAR(player().transform.eulerAngles().y, 28, 0.01f) << "50 pixels at 0.2 degrees";
    Console("input touch 0 ended 950 400\ninput touch 1 ended 260 400\nframes 2");
    // Dragging up looks up: the camera pitches with the negative angle.
    Console("input mouse 0 -50\nframes 1");
    auto& rotate = *player().GetComponent<playerrotate>();
    // 50 pixels make 5 units, times 2 is 10 degrees, negative for looking up. The camera's Euler
    // angle wraps into 0 to 360, so -10 reads as 350.
    EXPECT_NEAR(rotate.pitch(), -10, 0.01f);
    EXPECT_NEAR(camera().transform.localEulerAngles().x, 350, 0.01f);
    // Stopped play keeps the view still.
    eng::Time::SetTimeScale(0);
    Console("input mouse 200 100\nframes 1");
    EXPECT_NEAR(player().transform.eulerAngles().y, 28, 0.01f);
    EXPECT_NEAR(rotate.pitch(), -10, 0.01f);
    eng::Time::SetTimeScale(1);
    pc().Damage(60);  // a recoil of 20
    Step();
    EXPECT_LT(camera().transform.localEulerAngles().x, 350) << "kicked further up";
    // The kick is an offset on top of the pitch: once it has died away the camera is back at 350,
    // the angle the pointer had set, not at 0.
    Step(120);
    EXPECT_NEAR(camera().transform.localEulerAngles().x, 350, 0.05f) << "and back";
}

// ---- the body and the level ----

TEST_F(PlayerControllerTest, NeverPassesThroughFloorsOrWallsAtAnyFrameTime) {
    // A fall of 50 under gravity 20 ends at about 45 units a second. That is some 4.5 units in a
    // frame of 1/10 s and still about 0.19 in one of 1/240 s, both more than the deck's 0.05, so
    // checking only the end position of a frame could miss it.
    const float frameTimes[] = {1.0f / 240, 1.0f / 60, 1.0f / 30, 1.0f / 10};
    for (float dt : frameTimes) {
        world().Clear();
        // A thin floor high up and a thin wall beyond it.
        Build(R"(, {"name": "Deck", "transform": {"position": [0, 10, 0]},
                    "components": [{"type": "BoxCollider", "size": [20, 0.05, 20]}]},
                  {"name": "Wall", "transform": {"position": [0, 11.5, 3]},
                    "components": [{"type": "BoxCollider", "size": [20, 3, 0.05]}]})",
              R"(, "regen": 0)", "[0, 60, 0]");
        // The fall onto the deck takes about 2.2 s, so 4 s leave time to land. The deck's top is
        // at 10 + 0.05 / 2 = 10.025.
        for (int i = 0; i < 4 / dt; ++i)
            world().RunFrame(dt);
        EXPECT_NEAR(feet().y, 10.025f, 0.05f) << "fell onto the deck at dt " << dt;
        eng::Input::SetButton("Fire2", true);
        Stick(0, 1);
        // Running at 8 for 3 s would cover 24 units, far past the wall at z = 3 and the deck's
        // edge at z = 10.
        for (int i = 0; i < 3 / dt; ++i)
            world().RunFrame(dt);
        EXPECT_LT(feet().z, 3 - 0.4f + 0.03f) << "stopped by the wall at dt " << dt;
        EXPECT_NEAR(feet().y, 10.025f, 0.05f) << dt;
        eng::Input::Reset();
    }
}

TEST_F(PlayerControllerTest, SlidesAlongWallsAndWalksUpStepsNoHigherThanItsStepOffset) {
    Build(R"(, {"name": "Wall", "transform": {"position": [0, 1.5, 2]},
                "components": [{"type": "BoxCollider", "size": [40, 3, 0.2]}]},
              {"name": "Step", "transform": {"position": [-10, 0.125, -4]},
                "components": [{"type": "BoxCollider", "size": [4, 0.25, 4]}]},
              {"name": "Kerb", "transform": {"position": [10, 0.3, -4]},
                "components": [{"type": "BoxCollider", "size": [4, 0.6, 4]}]})");
    Settle();
    // Into the wall at 45 degrees: stopped in z, sliding on in x.
    Stick(1, 1);
    Step(90);
    // The wall's near face is at 2 - 0.1 = 1.9, and the capsule's centre stops one radius, 0.4,
    // before it.
    EXPECT_NEAR(feet().z, 1.9f - 0.4f, 0.05f);
    EXPECT_GT(feet().x, 3);
    // A step of 0.25 is walked up; a kerb of 0.6 stops the body.
    struct Case {
        float startX, h;
        float feetY;
        const char* name;
    };
    for (const Case& k : {Case{-10, 0, 0.25f, "step"}, Case{10, 0, 0, "kerb"}}) {
        // Set down slightly above the floor, at the x of the box under test, so the body has to
        // settle again before it walks.
        player().transform.SetPosition({k.startX, 0.05f, 0});
        Settle();
        Stick(0, -1);
        // Both boxes begin at z = -2. Sixty frames of walking back from z = 0 reach about -4, the
        // middle of the step, unless the body is stopped.
        Step(60);
        EXPECT_NEAR(feet().y, k.feetY, 0.05f) << k.name;
        if (k.feetY == 0) {
            // Height alone would also be 0 for a body that never moved, so the kerb case checks
            // that it came right up to the face.
            EXPECT_NEAR(feet().z, -2 + 0.4f, 0.05f) << k.name;
        }
    }
}

}  // namespace
}  // namespace movement_test
