// The rotators and the orbit camera, driven by scripted touches, pointer and axes at 60 frames a
// second.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input.h"
#include "engine/render.h"
#include "movement/RotateCamers.h"
#include "movement/Spinner.h"
#include "movement/rotateGO.h"
#include "support/test_world.h"

namespace {

class RotatorsTest : public testing_support::TestWorld {
protected:
    void TearDown() override {
        eng::Input::Reset();
        TestWorld::TearDown();
    }
    eng::GameObject& Obj(std::string_view name) { return *world().FindIncludingInactive(name); }
    float Yaw(std::string_view name) {
        float y = Obj(name).transform.eulerAngles().y;
        return y > 180 ? y - 360 : y;
    }
    // Finger `id` goes down at x, then each later frame moves by dx.
    void Drag(int id, float x, float dx, int frames) {
        eng::Input::QueueTouch(id, eng::TouchPhase::Began, {x, 360});
        for (int i = 1; i <= frames; ++i)
            eng::Input::QueueTouch(id, eng::TouchPhase::Moved, {x + dx * i, 360});
    }
};

constexpr const char* kOrbit = R"({"objects": [
  {"name": "Centre", "transform": {"position": [0, 0, 0]}},
  {"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 1, -10]},
   "components": [{"type": "Camera", "fieldOfView": 70},
                  {"type": "RotateCamers", "GO": "@Centre"}]}]})";

TEST_F(RotatorsTest, OrbitCameraIdlesSlowlyAndZoomsBackWithoutOneFinger) {
    BuildScene(kOrbit);
    auto* cam = Obj("Cam").GetComponent<eng::Camera>();
    auto* orbit = Obj("Cam").GetComponent<RotateCamers>();
    Step(600);
    // Idle: the step eases towards 5 x 0.02 = 0.1 degrees a frame; the radius stays.
    EXPECT_NEAR(orbit->step(), 0.1f, 1e-3);
    EXPECT_NEAR((Obj("Cam").transform.position() - eng::Vec3{0, 1, 0}).Length(), 10, 1e-3);
    // A field of view outside 50..60 is not clamped without a finger; it drifts towards 60.
    EXPECT_GT(cam->fieldOfView, 60);
    EXPECT_LT(cam->fieldOfView, 60.01f);

    // Two fingers behave as none.
    cam->fieldOfView = 70;
    Drag(0, 600, 5, 30);
    Drag(1, 700, 5, 30);
    Step(31);
    EXPECT_NEAR(orbit->step(), 0.1f, 1e-3);
    EXPECT_GT(cam->fieldOfView, 60);
}

TEST_F(RotatorsTest, OneDraggingFingerDrivesTheOrbitAndClampsTheZoom) {
    BuildScene(kOrbit);
    auto* cam = Obj("Cam").GetComponent<eng::Camera>();
    auto* orbit = Obj("Cam").GetComponent<RotateCamers>();
    Step();
    const float fovBefore = cam->fieldOfView;
    // A resting finger changes neither the step nor the zoom.
    eng::Input::QueueTouch(0, eng::TouchPhase::Began, {600, 360});
    Step(5);
    const float restingStep = orbit->step();
    const float restingFov = cam->fieldOfView;
    Step(3);
    EXPECT_EQ(orbit->step(), restingStep);
    EXPECT_EQ(cam->fieldOfView, restingFov);
    EXPECT_LE(restingFov, fovBefore);
    // Moving left 30 pixels a frame: clamped to -2, so the step eases towards -10.
    for (int i = 1; i <= 200; ++i)
        eng::Input::QueueTouch(0, eng::TouchPhase::Moved, {600.0f - 30 * i, 360});
    Step(1);
    EXPECT_LE(cam->fieldOfView, 60);  // clamped into 50..60 while dragging
    Step(199);
    EXPECT_NEAR(orbit->step(), -10, 0.05);
    EXPECT_LT(cam->fieldOfView, 51);
    EXPECT_GE(cam->fieldOfView, 50);
}

TEST_F(RotatorsTest, TouchTurnCountsOnlyInsideTheCentralRectangle) {
    BuildScene(R"({"objects": [{"name": "Model", "components": [{"type": "rotateGO"}]}]})");
    Step();
    const auto& r = Obj("Model").GetComponent<rotateGO>()->region();
    EXPECT_FLOAT_EQ(r.x, 0.175f * 1280);
    EXPECT_FLOAT_EQ(r.width, 0.65f * 1280);
    EXPECT_FLOAT_EQ(r.y, 0.2f * 720);
    EXPECT_FLOAT_EQ(r.height, 0.6f * 720);
    Drag(0, 100, 4, 10);  // left of the rectangle all the way
    Step(11);
    EXPECT_NEAR(Yaw("Model"), 0, 1e-4);
    eng::Input::QueueTouch(0, eng::TouchPhase::Ended, {140, 360});
    Step();
    Drag(0, 600, 4, 10);  // 4 pixels right a frame: -2 degrees a frame
    Step(11);
    EXPECT_NEAR(Yaw("Model"), -20, 1e-3);
}

TEST_F(RotatorsTest, SpinnerStopsAtAPressAndCoastsToItsSlowSpin) {
    BuildScene(R"({"objects": [{"name": "Bike", "components": [{"type": "Spinner"}]}]})");
    auto* spin = Obj("Bike").GetComponent<Spinner>();
    Step();
    EXPECT_NEAR(spin->step(), 0.5f, 1e-6);  // untouched it coasts at 0.5 a frame
    eng::Input::SetMouseButton(0, true);
    Step();
    EXPECT_EQ(spin->step(), 0);  // the press stops it at once
    const float before = Yaw("Bike");
    Step();
    EXPECT_NEAR(Yaw("Bike"), before, 1e-4);  // held, no pointer movement: no turn
    eng::Input::SetAxis("Mouse X", 3);
    Step();  // last 0 < 3: direction -1, turn by -3; last becomes -3
    EXPECT_EQ(spin->direction(), -1);
    EXPECT_NEAR(spin->step(), 3, 1e-6);
    Step();  // |-3 - 3| = 6
    EXPECT_NEAR(spin->step(), 6, 1e-6);
    eng::Input::SetAxis("Mouse X", 0);
    eng::Input::SetMouseButton(0, false);
    Step(2);
    // Released: falls by 0.05 a frame from the last drag step and settles in 0.5..0.55.
    EXPECT_NEAR(spin->step(), 6 - 0.05f * 1, 0.06);
    Step(300);
    EXPECT_GE(spin->step(), 0.5f - 1e-4);
    EXPECT_LE(spin->step(), 0.55f + 1e-4);
    const float y0 = Yaw("Bike");
    Step();
    EXPECT_NEAR(std::fabs(Yaw("Bike") - y0), spin->step(), 1e-3);
}

TEST_F(RotatorsTest, ChopperFliesStraightAtItsSpeedAndFollowsAMovingTarget) {
    BuildScene(R"({"objects": [
      {"name": "Pad", "transform": {"position": [10, 0, 0]}},
      {"name": "Still", "components": [{"type": "chopperMove", "MoveTowards": "@Pad"}]},
      {"name": "Chopper", "components": [{"type": "chopperMove", "MoveTowards": "@Pad",
                                          "moveSpeed": 6}]}]})");
    Step(60);  // one second at 6 units a second
    EXPECT_NEAR(Obj("Chopper").transform.position().x, 6, 0.11);
    EXPECT_EQ(Obj("Still").transform.position(), eng::Vec3{});
    Step(60);
    EXPECT_EQ(Obj("Chopper").transform.position(), (eng::Vec3{10, 0, 0}));  // no overshoot
    Obj("Pad").transform.SetPosition({10, 0, 3});
    Step(60);
    EXPECT_EQ(Obj("Chopper").transform.position(), (eng::Vec3{10, 0, 3}));
    EXPECT_EQ(Obj("Still").transform.position(), eng::Vec3{});
}

TEST_F(RotatorsTest, RotateMoveTurnsAndMovesPerSecondInOwnOrWorldAxes) {
    BuildScene(R"({"objects": [
      {"name": "Idle", "components": [{"type": "Rotate_Move"}]},
      {"name": "Own", "transform": {"rotation": [0, 90, 0]},
       "components": [{"type": "Rotate_Move", "MoveZ": 2}]},
      {"name": "Worldly", "transform": {"rotation": [0, 90, 0]},
       "components": [{"type": "Rotate_Move", "MoveZ": 2, "TurnY": 30, "World": true}]}]})");
    Step(60);
    EXPECT_EQ(Obj("Idle").transform.position(), eng::Vec3{});
    EXPECT_NEAR(Yaw("Idle"), 0, 1e-5);
    // The object's own forward is world +x after a 90 degree yaw.
    eng::Vec3 own = Obj("Own").transform.position();
    EXPECT_NEAR(own.x, 2, 0.05);
    EXPECT_NEAR(own.z, 0, 1e-3);
    eng::Vec3 w = Obj("Worldly").transform.position();
    EXPECT_NEAR(w.z, 2, 0.05);
    EXPECT_NEAR(w.x, 0, 1e-3);
    EXPECT_NEAR(Yaw("Worldly"), 120, 0.6);
}

}  // namespace
