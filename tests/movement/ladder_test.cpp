// Ladders: the pull point a ladder hands the player at each height, which bodies it answers, and
// the controller's climbing (only off the ground, up and down by the vertical input, weapons
// away, the view facing the ladder).
#include <gtest/gtest.h>

#include <string>

#include "movement/EdgeClimbTriggerActivate.h"
#include "movement_world.h"

namespace movement_test {
namespace {

using eng::Vec3;

// Scenes are put together from JSON text: Ladder() writes one ladder object, which Build() appends
// to the yard's object list. The LadderTest cases on ladders switch the controller off, place
// bodies in or out of the trigger volume and read the fields the ladder has written into the
// controller. ClimbTest leaves the controller running, waits until it may jump and then drives it
// by the jump button and the vertical axis. Vectors are compared component by component, each
// within the given tolerance.
void ExpectNear(Vec3 a, Vec3 b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

std::string V3(Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           "]";
}

// A ladder object at `at`, turned by `yaw`, with its markers (in its own space) and a trigger
// volume of `size` centred at `centre`.
std::string Ladder(Vec3 at, float yaw, Vec3 bottom, Vec3 top, Vec3 size, Vec3 centre) {
    // The text starts with a comma because Build pastes it straight behind the player object. The
    // "@Ladder/..." paths lead to the two children defined at the end, so the names must stay in
    // step.
    return R"(, {"name": "Ladder", "transform": {"position": )" + V3(at) + R"(, "rotation": [0, )" +
           std::to_string(yaw) + R"(, 0]},
        "components": [{"type": "BoxCollider", "isTrigger": true, "size": )" +
           V3(size) + R"(, "center": )" + V3(centre) + R"(},
            {"type": "LadderFps", "ladderTop": "@Ladder/Top", "ladderBottom": "@Ladder/Bottom"}],
        "children": [{"name": "Bottom", "transform": {"position": )" +
           V3(bottom) + R"(}}, {"name": "Top", "transform": {"position": )" + V3(top) + R"(}}]})";
}

class LadderTest : public MovementWorld {};

TEST_F(LadderTest, ThePullPointIsTheLinesPointAtTheBodysHeightUnclamped) {
    struct Case {
        const char* name;
        Vec3 bottom, top;
        float y;
        Vec3 pull;
    };
    // The pull is bottom + (top - bottom) * t, with t = (y - bottom.y) / (top.y - bottom.y) and t
    // free to leave 0 to 1. Sloped sideways: t = (3 - 1) / 4 = 0.5 gives (1.5, 3, 2). Sloped,
    // below the foot: t = -1 / 4 gives z = -0.5.
    const Case cases[] = {
        {"vertical, at the foot", {1, 0, 2}, {1, 4, 2}, 0, {1, 0, 2}},
        {"vertical, halfway", {1, 0, 2}, {1, 4, 2}, 2, {1, 2, 2}},
        {"vertical, above the head", {1, 0, 2}, {1, 4, 2}, 6, {1, 6, 2}},
        {"sloped, at the foot", {0, 0, 0}, {0, 4, 2}, 0, {0, 0, 0}},
        {"sloped, at the head", {0, 0, 0}, {0, 4, 2}, 4, {0, 4, 2}},
        {"sloped, halfway", {0, 0, 0}, {0, 4, 2}, 2, {0, 2, 1}},
        {"sloped, beyond the head", {0, 0, 0}, {0, 4, 2}, 6, {0, 6, 3}},
        {"sloped, below the foot", {0, 0, 0}, {0, 4, 2}, -1, {0, -1, -0.5f}},
        {"sloped sideways", {0, 1, 0}, {3, 5, 4}, 3, {1.5f, 3, 2}},
    };
    for (const Case& k : cases) {
        world().Clear();
        // A volume 30 on a side reaches 15 above and below the origin, so each height from -1 to 6
        // is inside it. The body stands at x = z = 0.5, off the line in every case, so handing
        // back its own position would fail.
        Build(Ladder({0, 0, 0}, 0, k.bottom, k.top, {30, 30, 30}, {0, 0, 0}),
              R"(, "respondstoInput": false)", "[0.5, " + std::to_string(k.y) + ", 0.5]");
        pc().SetEnabled(false);  // the body stays where it is put
        Step(2);                 // a physics step
        EXPECT_TRUE(pc().climbladder) << k.name;
        ExpectNear(pc().ladderposition, k.pull, 1e-4f, k.name);
        ExpectNear(pc().climbdirection, (k.top - k.bottom).Normalized(), 1e-4f, k.name);
        // The ladder hands over the reverse of its own forward axis, whatever the slope of its
        // markers: -z at yaw 0, and -x at yaw 90 in the next test.
        ExpectNear(pc().ladderforward, {0, 0, -1}, 1e-5f, k.name);
    }
}

TEST_F(LadderTest, OnlyBodiesTaggedPlayerSetOrClearTheFlag) {
    Build(Ladder({0, 0, 0}, 90, {0, 0, 0}, {0, 4, 0}, {4, 8, 4}, {0, 4, 0}) +
          R"(, {"name": "Other", "transform": {"position": [0.5, 1, 0.5]}, "components": [
               {"type": "CharacterBody"}, {"type": "playercontroller", "enabled": false}]})");
    pc().SetEnabled(false);
    auto& other = *world().Find("Other")->GetComponent<playercontroller>();
    Step(2);
    EXPECT_TRUE(pc().climbladder);
    ExpectNear(pc().ladderforward, {-1, 0, 0}, 1e-5f, "turned ladder faces -x");
    EXPECT_FALSE(other.climbladder);
    // Entering did not set this flag, so it is set by hand; otherwise a flag that is still false
    // after leaving would prove nothing.
    other.climbladder = true;
    world().Find("Other")->transform.SetPosition({10, 1, 10});
    player().transform.SetPosition({-10, 0, -10});
    Step(2);
    EXPECT_TRUE(other.climbladder) << "a body of another tag does not clear it either";
    EXPECT_FALSE(pc().climbladder) << "leaving the volume clears it";
}

class ClimbTest : public MovementWorld {
protected:
    // A vertical ladder against a tower face at z = 1.6, its line at z = 1, 5 high; the volume
    // reaches 0.8 above its head.
    void BuildClimb(const std::string& controller = "") {
        // Turned to face away from the tower: its markers and volume lie at -z in its own space.
        Build(Ladder({0, 0, 0}, 180, {0, 0, -1}, {0, 5, -1}, {1.6f, 5.8f, 1.6f}, {0, 2.9f, -1}) +
                  R"(, {"name": "Tower", "transform": {"position": [0, 2.5, 2.6]},
                     "components": [{"type": "BoxCollider", "size": [4, 5, 2]}]})",
              R"(, "jumpHeight": 5, "regen": 0)" + controller, "[0, 0, 0.4]");
        // The turn by 180 degrees brings the volume's centre to z = 1, so it spans z = 0.2 to 1.8.
        // The player at z = 0.4 settles inside it, but 0.6 short of the ladder's line.
        Settle();
        Step(100);  // a jump is allowed 1.5 s after landing
    }
    // The lookup must include inactive objects, because climbing switches the Weapons object off.
    bool weaponsShown() { return world().FindIncludingInactive("Weapons")->activeSelf(); }
};

TEST_F(ClimbTest, ClimbsOnlyOffTheGroundThenUpAndDownByTheVerticalInput) {
    BuildClimb();
    // The stick is held up before the jump, so the first 60 frames show that vertical input inside
    // the volume is not enough while the body is grounded.
    Stick(0, 1);
    Step(60);
    EXPECT_TRUE(pc().climbladder);
    EXPECT_NEAR(feet().y, 0, 0.05f) << "standing at the foot does not climb";
    EXPECT_TRUE(weaponsShown());

    eng::Input::PressButton("Jump");
    Step(60);
    EXPECT_GT(feet().y, 2) << "off the ground it climbs at 2 units a second";
    EXPECT_FALSE(weaponsShown()) << "hands on the ladder";
    EXPECT_TRUE(player().GetComponent<playerrotate>()->climbing);
    EXPECT_NEAR(feet().z, 1, 0.05f) << "pulled onto the ladder's line";
    EXPECT_NEAR(player().transform.forward().z, 1, 1e-3f) << "facing the ladder";
    EXPECT_EQ(steps().clip.name, "climbloop");

    // Without input it hangs where it is; down again until the ground.
    Stick(0, 0);
    // Read before another frame runs, so that any drift after letting go of the stick counts
    // against the 0.01.
    const float hang = feet().y;
    Step(30);
    EXPECT_NEAR(feet().y, hang, 0.01f);
    Stick(0, -1);
    Step(150);
    EXPECT_NEAR(feet().y, 0, 0.05f);
    Step(2);
    EXPECT_TRUE(weaponsShown()) << "off the ladder on the ground";
    EXPECT_FALSE(player().GetComponent<playerrotate>()->climbing);
}

TEST_F(ClimbTest, ClimbsAtTheSameSpeedAtAnyFrameTime) {
    for (float dt : {1.0f / 240, 1.0f / 144, 1.0f / 60, 1.0f / 10}) {
        world().Clear();
        BuildClimb();
        eng::Input::PressButton("Jump");
        Stick(0, 1);
        // These two frames start the jump and stay out of the measurement, which begins at the
        // height reached after them.
        world().RunFrame(dt);
        world().RunFrame(dt);
        const float from = feet().y;
        // About one second of frames at each step, from 240 short ones to 10 long ones, so the
        // same 2 units are expected each time.
        for (int i = 0; i < 1 / dt; ++i)
            world().RunFrame(dt);
        EXPECT_NEAR(feet().y - from, 2, 0.15f) << "2 units in a second at dt " << dt;
        // Lets go of the stick, so that the next rig settles without walking.
        eng::Input::Reset();
    }
}

TEST_F(ClimbTest, ClimbsWithoutInputResponseAndLeavesAtTheTop) {
    BuildClimb(R"(, "respondstoInput": false)");
    eng::Input::PressButton("Jump");
    Stick(0, 1);
    // Four seconds at 2 units a second would cover 8 units, more than the 5.8 to the top of the
    // volume, so the body has time to climb out.
    Step(240);
    EXPECT_FALSE(pc().climbladder) << "climbed out of the top of the volume";
    EXPECT_GT(feet().y, 4.5f);
}

TEST_F(LadderTest, AnEdgeTriggerSwitchesOnItsColliderForAnyBody) {
    Build(R"(, {"name": "Edge", "transform": {"position": [0, 1, 0]}, "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
            {"type": "EdgeClimbTriggerActivate", "triggerToActivate": "@Ledge"}]},
          {"name": "Ledge", "transform": {"position": [0, 3, 4]},
           "components": [{"type": "BoxCollider", "enabled": false}]})",
          "", "[8, 0, 0]");
    auto& ledge = *world().Find("Ledge")->GetComponent<eng::BoxCollider>();
    // At x = 8 the player is well outside the trigger, which reaches 1.5 from its centre, so the
    // ledge must still be off.
    Step();
    EXPECT_FALSE(ledge.enabled());
    // The tag goes before the player enters, so the trigger cannot be relying on it as the ladder
    // does.
    player().SetTag("Untagged");
    player().transform.SetPosition({0, 0, 0});
    Step(2);
    EXPECT_TRUE(ledge.enabled());
    player().transform.SetPosition({8, 0, 0});
    Step(2);
    EXPECT_TRUE(ledge.enabled()) << "never switched off again";
}

}  // namespace
}  // namespace movement_test
