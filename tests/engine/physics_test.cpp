// Colliders, rigid bodies, triggers, queries and the character body, through scenes built from
// JSON and stepped frame by frame.
#include "engine/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "support/test_world.h"

namespace physics_test {
namespace {

using eng::Vec3;

// Records the physics events its object receives, by the other object's name.
class PhysicsProbe : public eng::Component {
public:
    // Events are kept in the order they arrive, as verb and name, so a test can check the first,
    // the last and the exact list.
    std::vector<std::string> events;
    // Counts the physics steps this object saw. The trigger test compares the number of "stay"
    // events with it, since frames and physics steps need not match one to one.
    int steps = 0;
    void PhysicsStep() override { ++steps; }
    void TriggerEnter(eng::Collider& c) override { events.push_back("enter " + Name(c)); }
    void TriggerStay(eng::Collider& c) override { events.push_back("stay " + Name(c)); }
    void TriggerExit(eng::Collider& c) override { events.push_back("exit " + Name(c)); }
    void CollisionEnter(eng::Collider& c) override { events.push_back("collide " + Name(c)); }
    int Count(const std::string& e) const {
        // Matches whole strings, so "enter Wall" does not count an object whose name merely begins
        // with Wall.
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }

private:
    static std::string Name(eng::Collider& c) { return c.gameObject().name; }
};
// Registered so that the scenes below can attach it by its type name.
BRASTION_COMPONENT(PhysicsProbe)

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    // A tolerance of 0 is allowed and then asks for exact equality, which the kinematic body test
    // uses.
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class PhysicsTest : public testing_support::TestWorld {
protected:
    eng::GameObject& Obj(const std::string& name) {
        // The lookup includes inactive objects, so a test can still reach something it has
        // switched off.
        eng::GameObject* o = world().FindIncludingInactive(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    template <class T>
    T& Get(const std::string& name) {
        T* c = Obj(name).GetComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    std::vector<std::string> Names(const std::vector<eng::Collider*>& found) {
        std::vector<std::string> out;
        // The order of the query result is kept, so comparing these names also checks the order in
        // which colliders are returned.
        for (eng::Collider* c : found)
            out.push_back(c->gameObject().name);
        return out;
    }
    // One frame that runs exactly one physics step.
    void OneStep() { world().RunFrame(eng::Time::fixedDeltaTime()); }
};

// A single scene object without surrounding brackets, meant to be spliced into a list. Its box is
// 0.2 thick and centred at -0.1, so the top lies exactly at y = 0.
constexpr const char* kFloor = R"({"name": "Floor", "transform": {"position": [0, -0.1, 0]},
    "components": [{"type": "BoxCollider", "size": [40, 0.2, 40]}]})";

// ---- rigid bodies ----

TEST_F(PhysicsTest, ACrateComesToRestOnTheFloorAndNeverFallsThrough) {
    struct Case {
        const char* name;
        float height;
        float startSpeed;  // downwards
    };
    // The last case tests tunnelling. At 150 per second the crate crosses the 0.2 of the floor in
    // about 0.0013 seconds, so a longer step could jump clean through it.
    for (const Case& k : {Case{"dropped", 3, 0}, Case{"dropped from high up", 60, 0},
                          Case{"thrown down fast", 4.2f, 150}}) {
        // Each case builds objects with the same names, so the previous scene has to go before the
        // lookup by name.
        world().Clear();
        BuildScene(std::string(R"({"objects": [)") + kFloor + R"(,
            {"name": "Crate", "transform": {"position": [0, )" +
                   std::to_string(k.height) + R"(, 0]},
             "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 2}]}]})");
        auto& crate = Get<eng::Rigidbody>("Crate");
        crate.SetVelocity({0, -k.startSpeed, 0});
        // The lowest point is tracked on every frame, because a crate that sank deep and was
        // pushed back out would still look right at the end.
        float lowest = k.height;
        for (int i = 0; i < 5 * kFps; ++i) {
            Step();
            lowest = std::min(lowest, crate.transform().position().y);
        }
        // The default box is 1 high, so at rest its centre is 0.5 above the floor.
        EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f) << k.name;
        // A centre at 0.3 means the bottom has sunk by 0.2, the whole thickness of the floor.
        EXPECT_GT(lowest, 0.3f) << k.name;
        EXPECT_LT(crate.velocity().Length(), 0.05f) << k.name;
    }
}

TEST_F(PhysicsTest, ALandingReportsOneCollisionToBothObjects) {
    BuildScene(R"({"objects": [
        {"name": "Floor", "transform": {"position": [0, -0.1, 0]},
         "components": [{"type": "BoxCollider", "size": [40, 0.2, 40]}, {"type": "PhysicsProbe"}]},
        {"name": "Crate", "transform": {"position": [0, 2, 0]},
         "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}, {"type": "PhysicsProbe"}]}]})");
    // Three seconds leave plenty of time after the landing, so a contact that was reported again
    // while resting would show up as a second event.
    Step(3 * kFps);
    // The whole list is compared, so a repeated collision or a trigger event would fail here too.
    EXPECT_EQ(Get<PhysicsProbe>("Floor").events, std::vector<std::string>{"collide Crate"});
    EXPECT_EQ(Get<PhysicsProbe>("Crate").events, std::vector<std::string>{"collide Floor"});
}

TEST_F(PhysicsTest, ABodyCarriesTheCollidersOfItsChildren) {
    // The body has no collider of its own; its child's box stands 1 below the pivot.
    BuildScene(std::string(R"({"objects": [)") + kFloor + R"(,
        {"name": "Cart", "transform": {"position": [0, 4, 0]},
         "components": [{"type": "Rigidbody"}],
         "children": [{"name": "Wheel", "transform": {"position": [0, -1, 0]},
                       "components": [{"type": "BoxCollider", "size": [2, 1, 2]}]}]}]})");
    auto& wheel = Get<eng::BoxCollider>("Wheel");
    Step(4 * kFps);
    // The collider sits on the child and the body on the parent, so the link has to be found up
    // the hierarchy.
    EXPECT_EQ(wheel.attachedRigidbody(), &Get<eng::Rigidbody>("Cart"));
    // The wheel is 1 high and rests with its centre at 0.5. The cart's pivot is 1 above that, at
    // 1.5.
    EXPECT_NEAR(Obj("Cart").transform.position().y, 1.5f, 0.03f);
    EXPECT_NEAR(Obj("Wheel").transform.position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, QueriesNameTheColliderOfABodyThatWasTouched) {
    // A body of two solid colliders and a trigger, gliding 5 along z in one second.
    BuildScene(R"({"objects": [{"name": "Cart",
        "components": [{"type": "Rigidbody", "useGravity": false}],
        "children": [
            {"name": "Front", "transform": {"position": [0, 0, 2]},
             "components": [{"type": "BoxCollider"}]},
            {"name": "Back", "transform": {"position": [0, 0, -2]},
             "components": [{"type": "SphereCollider"}]},
            {"name": "Sensor", "components": [{"type": "BoxCollider", "isTrigger": true}]}]}]})");
    Get<eng::Rigidbody>("Cart").SetVelocity({0, 0, 5});
    Step(kFps);
    // The measured position is used for the rays and spheres below, so a small error in the glide
    // does not spoil their tighter tolerances.
    const float z = Obj("Cart").transform.position().z;
    EXPECT_NEAR(z, 5, 0.1f);
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, z + 10}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Front");
    // Front's near face is at z + 2 + 0.5, which is 7.5 from the start at z + 10. The ball behind
    // gives the same number from the other side.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, z - 10}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Back");
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // Back's surface is 0.5 from this centre, within the radius of 0.6, while the sensor starts
    // 2.5 away.
    EXPECT_EQ(Names(eng::Physics::OverlapSphere({0, 0, z - 3}, 0.6f)),
              std::vector<std::string>{"Back"});
    // Triggers are included by default, and the colliders of one body are reported one by one in
    // the order of the scene.
    EXPECT_EQ(Names(eng::Physics::OverlapSphere({0, 0, z}, 3)),
              (std::vector<std::string>{"Front", "Back", "Sensor"}));
    EXPECT_EQ(Get<eng::BoxCollider>("Sensor").attachedRigidbody(), &Get<eng::Rigidbody>("Cart"));
}

TEST_F(PhysicsTest, ForcesFollowTheirModes) {
    BuildScene(R"({"objects": [{"name": "Ball", "components": [{"type": "SphereCollider"},
        {"type": "Rigidbody", "mass": 4, "useGravity": false}]}]})");
    auto& ball = Get<eng::Rigidbody>("Ball");
    const float dt = eng::Time::fixedDeltaTime();
    struct Case {
        eng::ForceMode mode;
        Vec3 velocityAfterOneStep;  // from rest, for (8, 0, 0)
    };
    // The same (8, 0, 0) on a mass of 4: Force gives 8 / 4 times the step, Acceleration ignores
    // the mass, Impulse gives 8 / 4 = 2 at once, and VelocityChange gives the full 8.
    for (const Case& k : {Case{eng::ForceMode::Force, {8 / 4.0f * dt, 0, 0}},
                          Case{eng::ForceMode::Acceleration, {8 * dt, 0, 0}},
                          Case{eng::ForceMode::Impulse, {2, 0, 0}},
                          Case{eng::ForceMode::VelocityChange, {8, 0, 0}}}) {
        // Each case starts from rest, otherwise the speeds of earlier modes would add up.
        ball.SetVelocity({});
        ball.AddForce({8, 0, 0}, k.mode);
        // Force and Acceleration depend on the step length, so exactly one step must run for the
        // expected values to hold.
        OneStep();
        ExpectNear(ball.velocity(), k.velocityAfterOneStep, 1e-4f,
                   "mode " + std::to_string(static_cast<int>(k.mode)));
    }
}

TEST_F(PhysicsTest, AKinematicBodyFollowsItsTransformAndIgnoresForces) {
    BuildScene(R"({"objects": [{"name": "Door", "components": [{"type": "BoxCollider"},
        {"type": "Rigidbody", "isKinematic": true}]}]})");
    auto& door = Get<eng::Rigidbody>("Door");
    // A velocity change of 100 would carry a dynamic body far within ten frames, so an exact zero
    // below shows that it had no effect.
    door.AddForce({0, 100, 0}, eng::ForceMode::VelocityChange);
    Step(10);
    ExpectNear(door.transform().position(), {0, 0, 0}, 0, "kinematic bodies do not fall");
    door.transform().SetPosition({0, 0, 10});
    // The frame carries the new transform over to the physics side before the ray is cast.
    Step();
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The box centre is at 10 and its near face half a unit closer.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // Switched to dynamic it falls.
    door.SetKinematic(false);
    Step(kFps);
    // A free fall of one second covers about 4.9 at Earth's gravity, so -3 leaves a wide margin
    // while still proving a real fall.
    EXPECT_LT(door.transform().position().y, -3);
}

TEST_F(PhysicsTest, ABlastReachesEachColliderInItsSphereWithItsShareAndLineOfSight) {
    // A blast of radius 8 at the origin from "Bomb": "Open" in plain view 2 away, "Hidden"
    // behind a wall, "Twin" whose second collider is met before its first, a trigger, and one
    // beyond the radius.
    BuildScene(R"({"objects": [
        {"name": "Bomb", "components": [{"type": "SphereCollider", "radius": 0.3}]},
        {"name": "Open", "transform": {"position": [2, 0, 0]},
         "components": [{"type": "SphereCollider", "radius": 0.5}]},
        {"name": "Wall", "transform": {"position": [0, 0, 2]},
         "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]},
        {"name": "Hidden", "transform": {"position": [0, 0, 4]},
         "components": [{"type": "SphereCollider", "radius": 0.5}]},
        {"name": "Twin", "transform": {"position": [-6, 0, 0]},
         "components": [{"type": "SphereCollider", "radius": 0.5},
                        {"type": "BoxCollider", "center": [2, 0, 0], "size": [0.5, 3, 3]}]},
        {"name": "Sensor", "transform": {"position": [0, 2, 0]},
         "components": [{"type": "SphereCollider", "radius": 0.5, "isTrigger": true}]},
        {"name": "Away", "transform": {"position": [0, -9, 0]},
         "components": [{"type": "SphereCollider", "radius": 0.5}]}]})");
    OneStep();
    using Sight = eng::BlastReach::Sight;
    eng::BlastQuery q;
    q.radius = 8;
    q.source = &Obj("Bomb");
    q.lineOfSight = true;
    std::vector<std::string> seen;
    const size_t found = eng::Physics::Blast(q, [&](const eng::BlastReach& r) {
        const char* sight = r.sight == Sight::Clear     ? "clear"
                            : r.sight == Sight::Blocked ? "blocked"
                            : r.sight == Sight::Missed  ? "missed"
                                                        : "unchecked";
        seen.push_back(r.body.name + " " + std::to_string(r.share).substr(0, 4) + " " + sight);
    });
    // The bomb's own collider is found but not handed on; the trigger is not found at all.
    EXPECT_EQ(found, 6u);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Open 0.75 clear", "Wall 0.75 clear", "Hidden 0.50 blocked",
                                        "Twin 0.25 blocked", "Twin 0.25 blocked"}));
    // Without line of sight every body is reached; the source may be none.
    q.lineOfSight = false;
    q.source = nullptr;
    seen.clear();
    eng::Physics::Blast(q, [&](const eng::BlastReach& r) {
        EXPECT_EQ(r.sight, Sight::Unchecked);
        seen.push_back(r.body.name);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Bomb", "Open", "Wall", "Hidden", "Twin", "Twin"}));
    // A collider destroyed by an earlier one's damage is not reached.
    seen.clear();
    eng::Physics::Blast(q, [&](const eng::BlastReach& r) {
        seen.push_back(r.body.name);
        if (r.body.name == "Open") world().DestroyImmediate(&Obj("Wall"));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Bomb", "Open", "Hidden", "Twin", "Twin"}));
    EXPECT_FLOAT_EQ(eng::Physics::BlastShare(3.5f, 7), 0.5f);
    EXPECT_FLOAT_EQ(eng::Physics::BlastShare(9, 7), 0);
    EXPECT_FLOAT_EQ(eng::Physics::BlastShare(1, 0), 0);
}

TEST_F(PhysicsTest, ExplosionForcePushesAwayWithLinearFalloffAndNothingBeyondTheRadius) {
    // Bodies of mass 2 without gravity, a blast of 100 at the origin with radius 10. The
    // distance is taken to the nearest point of each body.
    BuildScene(R"({"objects": [
        {"name": "Near", "transform": {"position": [3, 0, 0]},
         "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "mass": 2, "useGravity": false}]},
        {"name": "Far", "transform": {"position": [0, 0, -8]},
         "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "mass": 2, "useGravity": false}]},
        {"name": "Rim", "transform": {"position": [-10.4, 0, 0]},
         "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "mass": 2, "useGravity": false}]},
        {"name": "Outside", "transform": {"position": [0, 10.6, 0]},
         "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "mass": 2, "useGravity": false}]},
        {"name": "Big", "transform": {"position": [0, 0, 13]},
         "components": [{"type": "BoxCollider", "size": [10, 10, 10]},
                        {"type": "Rigidbody", "mass": 2, "useGravity": false}]}]})");
    const float dt = eng::Time::fixedDeltaTime();
    struct Case {
        const char* body;
        eng::ForceMode mode;
        // Shifts the apparent origin of the blast downwards by this much, so that bodies are also
        // thrown up.
        float upwards;
        Vec3 velocity;
    };
    // From (0, -3, 0) to the body at (3, 0, 0) the direction is diagonal, so 37.5 splits evenly
    // over x and y. The strength still follows the distance to the real origin and stays 37.5.
    const float lift = 37.5f / std::sqrt(2.0f);
    // Strength falls linearly as 1 - distance / 10. Near's surface is 3 - 0.5 = 2.5 away and keeps
    // 0.75, Rim is 9.9 away and keeps 0.01, and Big is measured to its face, 13 - 5 = 8, and keeps
    // 0.2.
    for (const Case& k : {
             Case{"Near", eng::ForceMode::Impulse, 0, {37.5f, 0, 0}},     // 100 * 0.75 / 2
             Case{"Far", eng::ForceMode::Impulse, 0, {0, 0, -12.5f}},     // 100 * 0.25 / 2
             Case{"Rim", eng::ForceMode::Impulse, 0, {-0.5f, 0, 0}},      // 100 * 0.01 / 2
             Case{"Outside", eng::ForceMode::Impulse, 0, {0, 0, 0}},      // 10.1 away
             Case{"Big", eng::ForceMode::Impulse, 0, {0, 0, 10}},         // its face is 8 away
             Case{"Near", eng::ForceMode::Force, 0, {37.5f * dt, 0, 0}},  // over one step
             Case{"Near", eng::ForceMode::Impulse, 3, {lift, lift, 0}},   // as if from (0, -3, 0)
         }) {
        auto& body = Get<eng::Rigidbody>(k.body);
        // The position is remembered and put back after the case, because Near is used three times
        // and its distance decides the expected value.
        Vec3 p = body.transform().position();
        body.SetVelocity({});
        body.AddExplosionForce(100, {0, 0, 0}, 10, k.upwards, k.mode);
        OneStep();
        ExpectNear(body.velocity(), k.velocity, 1e-3f, k.body);
        body.SetVelocity({});
        body.transform().SetPosition(p);
    }
}

// ---- ray casts ----

TEST_F(PhysicsTest, ARayHitsTheNearestSolidColliderOnItsLayers) {
    // The trigger stands nearest, at z = 2, and must not be hit in any of the cases.
    BuildScene(R"({"objects": [
        {"name": "Zone", "transform": {"position": [0, 0, 2]},
         "components": [{"type": "BoxCollider", "isTrigger": true}]},
        {"name": "Wall", "transform": {"position": [0, 0, 5]},
         "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]},
        {"name": "Target", "transform": {"position": [0, 0, 10]},
         "components": [{"type": "BoxCollider"}]}]})");
    struct Case {
        int wallLayer;
        uint32_t mask;
        float maxDistance;
        const char* hit;  // nullptr: nothing
        float distance;
    };
    // The wall's face is at 5 - 0.1 = 4.9 and the target's at 9.5. Leaving the wall's layer out of
    // the mask lets the ray through to the target, and a limit of 4.8 ends just before the wall.
    for (const Case& k : {
             Case{0, eng::kDefaultRaycastLayers, 100, "Wall", 4.9f},
             Case{eng::kLayerIgnoreRaycast, eng::kDefaultRaycastLayers, 100, "Target", 9.5f},
             Case{eng::kLayerIgnoreRaycast, eng::kAllLayers, 100, "Wall", 4.9f},
             Case{eng::kLayerCharacters, 1u << eng::kLayerCharacters, 100, "Wall", 4.9f},
             Case{0, 1u << eng::kLayerCharacters, 100, nullptr, 0},
             Case{0, eng::kDefaultRaycastLayers, 4.8f, nullptr, 0},
         }) {
        // The layer is changed on the live object and no frame runs before the cast, so the query
        // has to use the current layer.
        Obj("Wall").layer = k.wallLayer;
        eng::RaycastHit hit;
        // The direction has length 2 on purpose. Distances must still come out in world units, so
        // 4.9 and not half of it.
        bool any = eng::Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, k.maxDistance, k.mask);
        std::string what = "wall layer " + std::to_string(k.wallLayer) + " mask " +
                           std::to_string(k.mask) + " max " + std::to_string(k.maxDistance);
        if (!k.hit) {
            EXPECT_FALSE(any) << what;
            // A miss is visible in the hit as well as in the return value, and other tests here
            // rely on the null collider.
            EXPECT_EQ(hit.collider, nullptr) << what;
            continue;
        }
        ASSERT_TRUE(any) << what;
        EXPECT_EQ(hit.collider->gameObject().name, k.hit) << what;
        EXPECT_NEAR(hit.distance, k.distance, 1e-3f) << what;
        ExpectNear(hit.point, {0, 0, k.distance}, 1e-3f, what);
        // The normal points back towards the start of the ray.
        ExpectNear(hit.normal, {0, 0, -1}, 1e-3f, what);
    }
}

// A ray that leaves the characters' layer out skips the crowd of them without walking past
// each one; what it hits must be what it hits with no crowd there at all: the walls, a crate
// that has just fallen, a box moved this frame, a character on a layer it sees.
TEST_F(PhysicsTest, ACrowdOfCharactersOnALayerARayLeavesOutChangesNothingItHits) {
    // The player is on layer 11 and the crowd on kLayerCharacters, so the mask used below drops
    // the crowd but still sees the player.
    BuildScene(std::string(R"({"objects": [)") + kFloor + R"(,
        {"name": "Wall", "transform": {"position": [0, 1, 6]},
         "components": [{"type": "BoxCollider", "size": [8, 2, 0.3]}]},
        {"name": "Pillar", "transform": {"position": [-5, 1.5, -3], "rotation": [0, 30, 0]},
         "components": [{"type": "BoxCollider", "size": [1, 3, 1]}]},
        {"name": "Crate", "transform": {"position": [3, 0.5, -2]},
         "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]},
        {"name": "Sliding", "transform": {"position": [-2, 1, 2]},
         "components": [{"type": "SphereCollider", "radius": 0.6}]},
        {"name": "Player", "layer": 11, "transform": {"position": [2, 0, 3]},
         "components": [{"type": "CharacterBody"}]}]})");
    std::vector<eng::GameObject*> crowd;
    // The crowd stands in 12 columns and 10 rows, 1.5 apart, from x = -8 to 8.5 and z = -7 to 6.5,
    // right among the other objects.
    for (int i = 0; i < 120; ++i) {
        eng::GameObject* e = world().CreateObject("Enemy");
        e->layer = eng::kLayerCharacters;
        e->transform.localPosition = {static_cast<float>(i % 12) * 1.5f - 8, 0.01f,
                                      static_cast<float>(i / 12) * 1.5f - 7};
        e->AddComponent<eng::CharacterBody>();
        crowd.push_back(e);
    }
    // The crate gets time to settle first, so that it does not move between the two rounds of
    // casts.
    Step(30);
    Obj("Sliding").transform.SetPosition({-2.5f, 1, 2});
    Step();  // the box has moved in this frame's sync
    // Clears a single bit of the default mask, the crowd's layer.
    const uint32_t mask = eng::kDefaultRaycastLayers & ~(1u << eng::kLayerCharacters);
    struct Ray {
        Vec3 from, dir;
    };
    std::vector<Ray> rays;
    // The rays are computed, not random, so each run casts the same ones. They start on a circle
    // of radius 12 at heights from 0.3 to about 6.2 and point inwards, turned aside by up to 0.6
    // radians and mostly sloping down.
    for (int i = 0; i < 400; ++i) {
        const float a = static_cast<float>(i) * 0.61f, b = static_cast<float>(i % 17) * 0.37f;
        rays.push_back({{std::cos(a) * 12, 0.3f + b, std::sin(a) * 12},
                        {-std::cos(a + b * 0.1f), 0.02f - b * 0.06f, -std::sin(a + b * 0.1f)}});
    }
    auto cast = [&](std::vector<std::pair<eng::Collider*, float>>& out) {
        out.clear();
        for (const Ray& r : rays) {
            eng::RaycastHit hit;
            // The return value is not needed: hit is new for each ray, so a miss is recorded as a
            // null collider and can be compared like any other result.
            eng::Physics::Raycast(r.from, r.dir, hit, 30, mask);
            out.emplace_back(hit.collider, hit.distance);
        }
    };
    std::vector<std::pair<eng::Collider*, float>> amongCrowd, alone;
    cast(amongCrowd);
    // No frame runs between the two rounds, so switching the crowd off is the only difference
    // between them.
    for (eng::GameObject* e : crowd)
        e->SetActive(false);
    cast(alone);
    std::set<std::string> seen;
    for (size_t i = 0; i < rays.size(); ++i) {
        ASSERT_EQ(amongCrowd[i].first, alone[i].first) << "ray " << i;
        // The distances are compared exactly, without a tolerance: skipping the crowd may not
        // change even the last bit of the result.
        EXPECT_EQ(amongCrowd[i].second, alone[i].second) << "ray " << i;
        if (alone[i].first) seen.insert(alone[i].first->gameObject().name);
    }
    // Guards against an empty comparison: each of these six must have been hit at least once, and
    // no "Enemy" may appear.
    EXPECT_EQ(seen,
              (std::set<std::string>{"Crate", "Floor", "Pillar", "Player", "Sliding", "Wall"}));
}

// A line of sight says whether the first thing a ray hits is a target: exactly what a full ray
// cast says, also for rays that graze a target's capsule or a wall beside or behind it.
TEST_F(PhysicsTest, ALineOfSightAgreesWithTheFullRayCastAboutTheFirstHit) {
    // The obstacles stand very close to the target's capsule of radius 0.4, so that a shortcut
    // based on bounds would get the order of hits wrong.
    BuildScene(std::string(R"({"objects": [)") + kFloor + R"(,
        {"name": "Target", "layer": 11, "transform": {"position": [0, 0, 0]},
         "components": [{"type": "CharacterBody", "height": 1.8, "radius": 0.4}],
         "children": [{"name": "Target arm", "transform": {"position": [0.5, 1.2, 0],
                       "rotation": [0, 0, 70]},
                       "components": [{"type": "CapsuleCollider", "radius": 0.1,
                                       "height": 0.7}]}]},
        {"name": "Bystander", "transform": {"position": [1.2, 0, 1.5]},
         "components": [{"type": "CharacterBody"}]},
        {"name": "Wall behind", "transform": {"position": [0, 1, -0.9]},
         "components": [{"type": "BoxCollider", "size": [3, 2, 0.2]}]},
        {"name": "Post", "transform": {"position": [-0.55, 1, 0.3]},
         "components": [{"type": "BoxCollider", "size": [0.1, 2, 0.1]}]},
        {"name": "Shield", "transform": {"position": [0.35, 1, 0.31]},
         "components": [{"type": "BoxCollider", "size": [0.3, 0.4, 0.02]}]},
        {"name": "Slab", "transform": {"position": [-0.3, 1, 0.35], "rotation": [0, 45, 0]},
         "components": [{"type": "BoxCollider", "size": [0.3, 0.4, 0.02]}]}]})");
    auto isTarget = [](const eng::Collider& c) {
        // Tests for a prefix, so the child "Target arm" counts as the target as well.
        return c.gameObject().name.rfind("Target", 0) == 0;
    };
    // The fixed seed makes a failing ray number point to the same ray on the next run.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1, 1);
    int seen = 0, blocked = 0;
    for (int i = 0; i < 3000; ++i) {
        // Eyes all round, aimed at the body, at its edges (grazing) and past it.
        const float angle = static_cast<float>(i) * 2.39996f;
        // Maps the random -1 to 1 onto a distance from 2 to 12.
        const float range = 2 + 10 * (0.5f + 0.5f * u(rng));
        const Vec3 eye{std::cos(angle) * range, 1.6f + u(rng), std::sin(angle) * range};
        // Every third ray is aimed exactly 0.4 off the axis, the capsule's radius, so it just
        // grazes the side. The others fall anywhere up to 0.45, a little past the edge.
        const float edge = i % 3 == 0 ? 0.4f : 0.45f * u(rng);
        // The offset runs across the line from the eye to the axis: (sin, -cos) is perpendicular
        // to (cos, sin).
        const Vec3 aim{edge * std::sin(angle), 1 + 0.95f * u(rng), -edge * std::cos(angle)};
        const Vec3 to = aim - eye;
        const float dist = to.Length();
        const uint32_t mask = eng::kDefaultRaycastLayers;
        eng::RaycastHit hit;
        // The full cast is the reference answer. The extra 0.5 of reach carries the ray past the
        // aim point, so what stands just behind it can be hit too.
        const bool full = eng::Physics::Raycast(eye, to / dist, hit, dist + 0.5f, mask) &&
                          hit.collider && isTarget(*hit.collider);
        const bool sight = eng::Physics::FirstHitIs(eye, to / dist, dist + 0.5f, mask, isTarget);
        // Stops at the first disagreement, since the message with eye and aim is enough to repeat
        // that one ray.
        ASSERT_EQ(sight, full) << "ray " << i << " from " << eye.x << " " << eye.y << " " << eye.z
                               << " at " << aim.x << " " << aim.y << " " << aim.z;
        (full ? seen : blocked) += 1;
    }
    // Straight in past a shield and a slab that stand inside the body's bounds, in front of it.
    for (float x = -0.5f; x <= 0.5f; x += 0.01f)
        for (float y = 0.7f; y <= 1.3f; y += 0.1f) {
            // Seen from the front at x = 0.35, the capsule's surface is at about z = 0.19, behind
            // the shield's face at 0.32, so the ray is blocked even though it has already entered
            // the capsule's bounds.
            const Vec3 eye{x, y, 8};
            eng::RaycastHit hit;
            // A reach of 8.5 ends at z = -0.5, before the face of the wall behind at -0.8, so that
            // wall plays no part in these rays.
            const bool full = eng::Physics::Raycast(eye, {0, 0, -1}, hit, 8.5f) && hit.collider &&
                              isTarget(*hit.collider);
            const bool sight = eng::Physics::FirstHitIs(eye, {0, 0, -1}, 8.5f,
                                                        eng::kDefaultRaycastLayers, isTarget);
            ASSERT_EQ(sight, full) << "straight in at x " << x << " y " << y;
            (full ? seen : blocked) += 1;
        }
    // Both answers must come up often, otherwise a function that returned a constant could pass.
    EXPECT_GT(seen, 500);
    EXPECT_GT(blocked, 500);
}

TEST_F(PhysicsTest, ARayStartingInsideAColliderPassesOutOfIt) {
    // A blast's line of sight starts inside the explosive itself.
    BuildScene(R"({"objects": [
        {"name": "Box", "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
        {"name": "Ball", "components": [{"type": "SphereCollider", "radius": 1.5}]},
        {"name": "Pill", "components": [{"type": "CapsuleCollider"}]},
        {"name": "Wall", "transform": {"position": [0, 0, 5]},
         "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]}]})");
    eng::RaycastHit hit;
    // The start lies inside the box, the ball and the capsule together, and the first hit must be
    // the wall beyond them.
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider->gameObject().name, "Wall");
    // From outside the same colliders block.
    ASSERT_TRUE(eng::Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider->gameObject().name, "Ball");
    // The ball's surface at z = -1.5 comes before the box's face at -1, and -5 to -1.5 is 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

// A static collider is looked at only when its transform or a parent's changes; every way of
// changing one must reach it, however deep below the change it sits.
TEST_F(PhysicsTest, StaticCollidersFollowEveryChangeOfTheirParents) {
    BuildScene(R"({"objects": [{"name": "Rig", "children": [{"name": "Arm", "children": [
        {"name": "Post", "transform": {"position": [0, 0, 5]},
         "components": [{"type": "BoxCollider"}]}]}]}]})");
    eng::Transform& rig = Obj("Rig").transform;
    eng::Transform& arm = Obj("Arm").transform;
    auto distance = [] {
        eng::RaycastHit hit;
        // A miss is given as -1, a value no real distance can take, so a table row can expect it.
        return eng::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100) ? hit.distance : -1.0f;
    };
    struct Change {
        const char* what;
        std::function<void()> change;
        float distance;
    };
    // The changes build on one another, so their order matters. After the move by 2, scaling by 2
    // puts the post at 2 + 10 = 12 with a half depth of 1, which gives 11. Re-parenting without
    // keeping the pose drops all of it, and 5 - 0.5 = 4.5 returns.
    const Change changes[] = {
        {"nothing", [] {}, 4.5f},
        {"a parent's position added to",
         [&] {
             rig.localPosition += Vec3{0, 0, 2};
         },
         6.5f},
        {"a grandparent's scale",
         [&] {
             rig.localScale = {1, 1, 2};
         },
         11},
        {"a parent turned", [&] { arm.localRotation = eng::Quat::Euler(0, 90, 0); }, -1},
        {"turned back by a world setter", [&] { arm.SetRotation(eng::Quat::Identity()); }, 11},
        {"re-parented", [&] { Obj("Post").transform.SetParent(nullptr, false); }, 4.5f},
    };
    for (const Change& c : changes) {
        c.change();
        // The frame has to run before the cast, because that is when changed transforms reach the
        // colliders.
        Step();
        EXPECT_NEAR(distance(), c.distance, 1e-3f) << c.what;
    }
}

TEST_F(PhysicsTest, CollidersFollowTheirObjects) {
    // Two colliders on one object: a box, and a ball 3 m to its side.
    BuildScene(R"({"objects": [{"name": "Post", "transform": {"position": [0, 0, 5]},
        "components": [{"type": "BoxCollider"},
                       {"type": "SphereCollider", "radius": 0.5, "center": [3, 0, 0]}]}]})");
    eng::GameObject& post = Obj("Post");
    auto distance = [](float x) {
        eng::RaycastHit hit;
        return eng::Physics::Raycast({x, 0, 0}, {0, 0, 1}, hit, 100) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(distance(0), 4.5f, 1e-3f);
    EXPECT_NEAR(distance(3), 4.5f, 1e-3f);
    post.transform.SetPosition({0, 0, 8});
    eng::Physics::SyncTransforms();
    EXPECT_NEAR(distance(0), 7.5f, 1e-3f);
    EXPECT_NEAR(distance(3), 7.5f, 1e-3f);
    post.transform.SetPosition({0, 0, 6});
    Step();
    EXPECT_NEAR(distance(0), 5.5f, 1e-3f);
    EXPECT_NEAR(distance(3), 5.5f, 1e-3f);
    post.transform.localScale = {1, 1, 3};  // the shape grows with the object
    Step();
    EXPECT_NEAR(distance(0), 4.5f, 1e-3f);
    post.SetActive(false);
    EXPECT_LT(distance(0), 0);
    EXPECT_LT(distance(3), 0);
    post.SetActive(true);
    EXPECT_NEAR(distance(0), 4.5f, 1e-3f);
    Get<eng::BoxCollider>("Post").SetEnabled(false);
    EXPECT_LT(distance(0), 0);
    // The one left goes on following its object, and the other once it is back.
    post.transform.localScale = {1, 1, 1};
    post.transform.SetPosition({0, 0, 9});
    Step();
    EXPECT_NEAR(distance(3), 8.5f, 1e-3f);
    Get<eng::BoxCollider>("Post").SetEnabled(true);
    post.transform.SetPosition({0, 0, 7});
    Step();
    EXPECT_NEAR(distance(0), 6.5f, 1e-3f);
    EXPECT_NEAR(distance(3), 6.5f, 1e-3f);
}

// ---- sphere queries ----

TEST_F(PhysicsTest, ASphereQueryFindsExactlyTheCollidersItTouches) {
    // A sphere of radius 5 at the origin. "In" objects touch it, "out" ones do not, though
    // some have bounds that do. The rim balls' surfaces are 4.99 and 5.01 away.
    BuildScene(R"({"objects": [
        {"name": "in ball", "transform": {"position": [5.4, 0, 0]},
         "components": [{"type": "SphereCollider"}]},
        {"name": "in ball at the rim", "transform": {"position": [3.294, 4.392, 0]},
         "components": [{"type": "SphereCollider"}]},
        {"name": "out ball past the rim", "transform": {"position": [3.306, -4.408, 0]},
         "components": [{"type": "SphereCollider"}]},
        {"name": "in big box centred outside", "transform": {"position": [0, 0, 8]},
         "components": [{"type": "BoxCollider", "size": [10, 10, 10]}]},
        {"name": "out box corner", "transform": {"position": [-4, 4, -4]},
         "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
        {"name": "in turned box", "transform": {"position": [-6.2, 0, 0], "rotation": [0, 45, 0]},
         "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
        {"name": "out unturned box", "transform": {"position": [0, -6.2, -3]},
         "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
        {"name": "in scaled ball", "transform": {"position": [0, 0, -6], "scale": [3, 3, 3]},
         "components": [{"type": "SphereCollider"}]},
        {"name": "in capsule", "transform": {"position": [0, 6.9, 0]},
         "components": [{"type": "CapsuleCollider", "height": 4}]},
        {"name": "in trigger", "transform": {"position": [1, 1, 1]},
         "components": [{"type": "BoxCollider", "isTrigger": true}]},
        {"name": "in character", "layer": 13, "transform": {"position": [-2, -1, 2]},
         "components": [{"type": "CharacterBody"}]},
        {"name": "out far", "transform": {"position": [30, 0, 0]},
         "components": [{"type": "BoxCollider"}]}]})");
    // The names follow the scene's order. The ball at the rim is 5.49 - 0.5 = 4.99 away. The box
    // corner's nearest point (-3, 3, -3) is about 5.2 away and stays out. The turned box reaches
    // in with its edge, 6.2 - 1.41 = 4.79, and the scaled ball has radius 1.5, so it is 4.5 away.
    const std::vector<std::string> all = {
        "in ball",       "in ball at the rim", "in big box centred outside",
        "in turned box", "in scaled ball",     "in capsule",
        "in trigger",    "in character"};
    EXPECT_EQ(Names(eng::Physics::OverlapSphere({0, 0, 0}, 5)), all);
    std::vector<std::string> solid = all;
    // The expected result without triggers is derived from the full list, so both stay in step
    // when the scene is changed.
    solid.erase(std::find(solid.begin(), solid.end(), "in trigger"));
    EXPECT_EQ(Names(eng::Physics::OverlapSphere({0, 0, 0}, 5, eng::kAllLayers, true)), solid);
    // The character is on layer 13, the one this mask selects.
    EXPECT_EQ(Names(eng::Physics::OverlapSphere({0, 0, 0}, 5, 1u << eng::kLayerCharacters)),
              std::vector<std::string>{"in character"});
    EXPECT_TRUE(eng::Physics::OverlapSphere({100, 0, 0}, 5).empty());
}

// ---- triggers ----

TEST_F(PhysicsTest, ATriggerReportsEnterOnceStayEveryStepAndExitOnceToBothSides) {
    struct Case {
        const char* name;
        const char* mover;  // components of the object that walks through
    };
    // The three kinds of mover should produce the same events. The character's centre is set to
    // zero so that its capsule surrounds the pivot as the other shapes do.
    for (const Case& k : {
             Case{"kinematic body", R"([{"type": "BoxCollider"},
                    {"type": "Rigidbody", "isKinematic": true}, {"type": "PhysicsProbe"}])"},
             Case{"character", R"([{"type": "CharacterBody", "center": [0, 0, 0]},
                    {"type": "PhysicsProbe"}])"},
             Case{"dynamic ball", R"([{"type": "SphereCollider"},
                    {"type": "Rigidbody", "useGravity": false}, {"type": "PhysicsProbe"}])"},
         }) {
        world().Clear();
        // The wall overlaps the zone from the start: static pairs report nothing.
        BuildScene(std::string(R"({"objects": [
            {"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2, 2],
             "isTrigger": true}, {"type": "PhysicsProbe"}]},
            {"name": "Wall", "transform": {"position": [0, 0, 1.2]},
             "components": [{"type": "BoxCollider"}]},
            {"name": "Mover", "transform": {"position": [-5, 0, 0]}, "components": )") +
                   k.mover + "}]}");
        auto& zone = Get<PhysicsProbe>("Zone");
        auto& mover = Get<PhysicsProbe>("Mover");
        Step(5);
        // The mover is still 5 away, and the wall reaching into the zone must not produce an event
        // on its own.
        EXPECT_TRUE(zone.events.empty()) << k.name;
        Obj("Mover").transform.SetPosition({0, 0, 0});
        // Taken before the frames run, so the difference is the number of physics steps that ran
        // while the mover stood inside.
        int before = zone.steps;
        Step(20);
        int inside = zone.steps - before;
        // Without enough steps the equal counts below would prove little.
        ASSERT_GT(inside, 10) << k.name;
        EXPECT_EQ(zone.Count("enter Mover"), 1) << k.name;
        // One stay per step, the step of entering included, which is why the count equals inside
        // and not one less.
        EXPECT_EQ(zone.Count("stay Mover"), inside) << k.name;
        EXPECT_EQ(zone.events.front(), "enter Mover") << k.name;
        EXPECT_EQ(mover.Count("enter Zone"), 1) << k.name;
        EXPECT_EQ(mover.Count("stay Zone"), inside) << k.name;
        Obj("Mover").transform.SetPosition({5, 0, 0});
        Step(10);
        EXPECT_EQ(zone.Count("exit Mover"), 1) << k.name;
        EXPECT_EQ(mover.Count("exit Zone"), 1) << k.name;
        // The count has not grown since the mover left, so the step that reports the exit sends no
        // further stay.
        EXPECT_EQ(zone.Count("stay Mover"), inside) << k.name;
        EXPECT_EQ(zone.events.back(), "exit Mover") << k.name;
        // Both sides must have received the same number of events, which also catches extra ones
        // not counted by name above.
        EXPECT_EQ(zone.events.size(), mover.events.size()) << k.name;
        EXPECT_EQ(zone.Count("enter Wall"), 0) << k.name;
    }
}

// Only what moves is tested against a trigger that follows no body; these are the cases where
// the trigger itself moves, or the mover is a trigger too.
TEST_F(PhysicsTest, AFixedTriggerMeetsWhatItIsMovedOntoAndTriggersRidingBodies) {
    BuildScene(R"({"objects": [
        {"name": "Zone", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
                        {"type": "PhysicsProbe"}]},
        {"name": "Stander", "components": [{"type": "CharacterBody", "center": [0, 0, 0]},
                                          {"type": "PhysicsProbe"}]},
        {"name": "Cart", "transform": {"position": [10, 0, 0]},
         "components": [{"type": "Rigidbody", "isKinematic": true}],
         "children": [{"name": "Sensor", "components": [{"type": "SphereCollider",
                       "isTrigger": true}, {"type": "PhysicsProbe"}]}]}]})");
    auto& zone = Get<PhysicsProbe>("Zone");
    Step(3);
    EXPECT_TRUE(zone.events.empty());
    // The zone is moved onto a character standing still.
    Obj("Zone").transform.SetPosition({0, 0, 0});
    Step(3);
    EXPECT_EQ(zone.Count("enter Stander"), 1);
    EXPECT_EQ(Get<PhysicsProbe>("Stander").Count("enter Zone"), 1);
    // A trigger riding a body comes into it: one pair, told to both.
    Obj("Cart").transform.SetPosition({0.5f, 0, 0});
    Step(3);
    EXPECT_EQ(zone.Count("enter Sensor"), 1);
    EXPECT_EQ(Get<PhysicsProbe>("Sensor").Count("enter Zone"), 1);
    EXPECT_EQ(Get<PhysicsProbe>("Sensor").Count("enter Stander"), 1);
    Obj("Zone").transform.SetPosition({0, 0, 20});
    Step(3);
    EXPECT_EQ(zone.Count("exit Stander"), 1);
    EXPECT_EQ(zone.Count("exit Sensor"), 1);
}

TEST_F(PhysicsTest, ATriggerContactEndsWhenOneSideGoes) {
    // The four ways a contact can end without the two shapes moving apart.
    enum class Act { DeactivateMover, DestroyMover, DisableMoverCollider, DisableZoneCollider };
    struct Case {
        const char* name;
        Act act;
        const char* observer;  // the side that stays and hears the exit
        const char* other;
    };
    for (const Case& k : {
             Case{"mover deactivated", Act::DeactivateMover, "Zone", "Mover"},
             Case{"mover destroyed", Act::DestroyMover, "Zone", "Mover"},
             Case{"mover's collider disabled", Act::DisableMoverCollider, "Zone", "Mover"},
             Case{"zone's collider disabled", Act::DisableZoneCollider, "Mover", "Zone"},
         }) {
        world().Clear();
        BuildScene(R"({"objects": [
            {"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2, 2],
             "isTrigger": true}, {"type": "PhysicsProbe"}]},
            {"name": "Mover", "components": [{"type": "BoxCollider"},
             {"type": "Rigidbody", "isKinematic": true}, {"type": "PhysicsProbe"}]}]})");
        // This reference outlives the change below because the observer is the side that is
        // neither destroyed nor deactivated.
        auto& observer = Get<PhysicsProbe>(k.observer);
        const std::string exit = std::string("exit ") + k.other;
        Step(5);
        // The contact has to exist first, otherwise a missing exit would mean nothing.
        ASSERT_EQ(observer.Count(std::string("enter ") + k.other), 1) << k.name;
        switch (k.act) {
            case Act::DeactivateMover:
                Obj("Mover").SetActive(false);
                break;
            case Act::DestroyMover:
                world().Destroy(&Obj("Mover"));
                break;
            case Act::DisableMoverCollider:
                Get<eng::BoxCollider>("Mover").SetEnabled(false);
                break;
            case Act::DisableZoneCollider:
                Get<eng::BoxCollider>("Zone").SetEnabled(false);
                break;
        }
        Step(5);
        // Five frames pass after the change, so an exit that was sent again on later steps would
        // be counted.
        EXPECT_EQ(observer.Count(exit), 1) << k.name;
        EXPECT_EQ(observer.events.back(), exit) << k.name;
    }
}

// ---- the character body ----

class PhysicsCharacterTest : public PhysicsTest {
protected:
    void SetUp() override {
        // The base class runs first, since the scene below is built in the world it prepares.
        PhysicsTest::SetUp();
        // A floor with its top at 0, a wall whose face is at x = 2.9, a low and a high step.
        BuildScene(std::string(R"({"objects": [)") + kFloor + R"(,
            {"name": "Wall", "transform": {"position": [3, 2, 0]},
             "components": [{"type": "BoxCollider", "size": [0.2, 4, 10]}]},
            {"name": "Low step", "transform": {"position": [0, 0.1, -5]},
             "components": [{"type": "BoxCollider", "size": [4, 0.2, 2]}]},
            {"name": "High step", "transform": {"position": [0, 0.25, 5]},
             "components": [{"type": "BoxCollider", "size": [4, 0.5, 2]}]},
            {"name": "Player", "tag": "Player", "layer": 11, "transform": {"position": [0, 0.5, 0]},
             "components": [{"type": "CharacterBody", "height": 2, "radius": 0.4}]}]})");
    }
    // Looks the player up by name on each call, so no pointer is kept between calls.
    eng::CharacterBody& body() { return Get<eng::CharacterBody>("Player"); }
    // The transform's position is at the bottom of the capsule: a standing player reads about 0
    // here, not half its height.
    Vec3 feet() { return Obj("Player").transform.position(); }
};

TEST_F(PhysicsCharacterTest, StandsOnTheFloorAndNeverFallsThroughIt) {
    // The grounded state comes from moving, and no move has been made yet.
    EXPECT_FALSE(body().isGrounded());
    body().Move({0, -0.2f, 0});  // still in the air
    EXPECT_FALSE(body().isGrounded());
    // Nothing is in the way, so the whole move is carried out: 0.5 - 0.2 = 0.3.
    EXPECT_NEAR(feet().y, 0.3f, 1e-4f);
    body().Move({0, -1, 0});
    EXPECT_TRUE(body().isGrounded());
    EXPECT_NEAR(feet().y, 0, 0.02f);
    // A single move far longer than the floor is thick. Checking only the end point would place
    // the body under it.
    body().Move({0, -50, 0});
    EXPECT_TRUE(body().isGrounded());
    EXPECT_NEAR(feet().y, 0, 0.02f);
    EXPECT_GE(feet().y, 0);
    body().Move({0, 1, 0});  // a jump leaves the ground
    EXPECT_FALSE(body().isGrounded());
    EXPECT_NEAR(feet().y, 1, 0.02f);
}

// What a script does to the Transform between two moves in one frame: a turn leaves the
// upright capsule where it stood, a move of the Transform is where the next move starts.
TEST_F(PhysicsCharacterTest, TheNextMoveStartsWhereTheTransformWasPut) {
    body().Move({0, -1, 0});
    body().Move({0.5f, -0.1f, 0});
    const Vec3 walked = feet();
    Obj("Player").transform.SetRotation(eng::Quat::AngleAxis(90, Vec3::Up()));
    body().Move({0.5f, -0.1f, 0});
    EXPECT_NEAR(feet().x, walked.x + 0.5f, 1e-4f);
    EXPECT_NEAR(feet().z, walked.z, 1e-4f);
    EXPECT_NEAR(feet().y, walked.y, 1e-4f);
    EXPECT_TRUE(body().isGrounded());
    // Put just before the wall, the move stops at it.
    Obj("Player").transform.SetPosition({2.3f, 0.01f, 1});
    body().Move({0.5f, -0.1f, 0});
    EXPECT_NEAR(feet().x, 2.9f - 0.4f, 0.02f);
    EXPECT_NEAR(feet().z, 1, 1e-4f);
    EXPECT_NEAR(feet().y, 0, 0.02f);
    EXPECT_TRUE(body().isGrounded());
}

TEST_F(PhysicsCharacterTest, IsStoppedByWallsAndSlidesAlongThem) {
    // Sets the body on the floor first, since it starts 0.5 above it.
    body().Move({0, -1, 0});
    body().Move({10, -0.1f, 0});
    EXPECT_TRUE(body().isGrounded());
    // The wall's face is at 2.9 and the capsule's radius is 0.4, so the centre stops at 2.5, and
    // by the next check slightly before it.
    EXPECT_NEAR(feet().x, 2.9f - 0.4f, 0.02f);
    EXPECT_LT(feet().x, 2.5f);
    EXPECT_NEAR(feet().y, 0, 0.02f);
    // Pushing diagonally into the wall moves along it.
    body().Move({1, -0.1f, 1});
    // The part of the move into the wall is lost and the part along it is kept in full, so z grows
    // by the whole 1.
    EXPECT_NEAR(feet().x, 2.5f, 0.02f);
    EXPECT_NEAR(feet().z, 1, 0.02f);
}

TEST_F(PhysicsCharacterTest, StaysGroundedWalkingWithADownwardPartSmallerThanItsSkin) {
    body().Move({0, -1, 0});
    ASSERT_TRUE(body().isGrounded());
    // The values lie on both sides of the 0.01 gap the body keeps to the floor, zero included. The
    // ground must be found even when the downward part alone would not reach it.
    for (float down : {0.0f, 0.0005f, 0.005f, 0.02f}) {
        for (int i = 0; i < 20; ++i) {
            body().Move({-0.05f, -down, 0});
            EXPECT_TRUE(body().isGrounded()) << "down " << down << " move " << i;
        }
        EXPECT_NEAR(feet().y, 0, 0.02f) << down;
    }
    // Off the edge of the floor (at x = -20) it falls as before.
    Obj("Player").transform.SetPosition({-19.5f, 0.01f, 0});
    // The move ends at x = -20.5, half a unit past the edge. That is more than the radius of 0.4,
    // so no part of the capsule is left above the floor.
    body().Move({-1, -0.005f, 0});
    EXPECT_FALSE(body().isGrounded());
}

// Walking on the ground takes a short way (one level sweep, the floor worked out from a flat box
// top); it must end where the full walk (lift, move, set down) ends: the skin's width above
// whatever floor is under it, a thin plate lying on the floor included.
TEST_F(PhysicsTest, AWalkOnTheGroundEndsTheSkinAboveTheFloorUnderIt) {
    // The floor is turned by 30 degrees, so its top is flat while its sides do not line up with
    // the axes. The plate's top is at only 0.005, and it covers z from 4 to 8.
    BuildScene(R"({"objects": [
        {"name": "Floor", "transform": {"position": [0, -0.1, 0], "rotation": [0, 30, 0]},
         "components": [{"type": "BoxCollider", "size": [40, 0.2, 40]}]},
        {"name": "Plate", "transform": {"position": [0, 0.0025, 6]},
         "components": [{"type": "BoxCollider", "size": [4, 0.005, 4]}]},
        {"name": "Raised", "transform": {"position": [0, 0.1, 12]},
         "components": [{"type": "BoxCollider", "size": [4, 0.2, 4]}]},
        {"name": "Walker", "transform": {"position": [0, 0, 0]},
         "components": [{"type": "CharacterBody", "height": 2, "radius": 0.4}]}]})");
    auto& body = Get<eng::CharacterBody>("Walker");
    auto feet = [&] { return Obj("Walker").transform.position().y; };
    body.Move({0, -0.05f, 0});
    ASSERT_TRUE(body.isGrounded());
    struct Leg {
        float toZ;
        float floorTop;
    };
    float z = 0;
    // The walk goes on from leg to leg without a reset: floor, plate, floor, the raised box at
    // 0.2, and floor again. Both stepping up and coming back down are covered.
    for (Leg leg : {Leg{3, 0}, Leg{6, 0.005f}, Leg{9, 0}, Leg{12, 0.2f}, Leg{15, 0}}) {
        // The small margin absorbs the rounding that builds up in z, which could otherwise add one
        // more move to a leg.
        for (; z < leg.toZ - 1e-3f; z += 0.05f)
            body.Move({0, -0.05f, 0.05f});
        EXPECT_TRUE(body.isGrounded()) << "at z " << leg.toZ;
        // The tolerance of 0.002 is below the plate's 0.005, so a walk that overlooked the plate
        // would fail.
        EXPECT_NEAR(feet(), leg.floorTop + 0.01f, 2e-3f) << "at z " << leg.toZ;
    }
}

TEST_F(PhysicsCharacterTest, ReportsTheVelocityOfItsLastMove) {
    // A frame has to run first, because the speeds below are divided by its delta time.
    Step();
    body().Move({0, -1, 0});
    float dt = eng::Time::deltaTime();
    body().Move({0.1f, -0.01f, 0});
    // The velocity comes from the distance really covered: the floor takes up the downward 0.01,
    // so y is expected to be 0.
    ExpectNear(body().velocity(), {0.1f / dt, 0, 0}, 0.05f, "walking on the floor");
    body().Move({5, -0.01f, 0});  // blocked by the wall after 2.4
    // Of the 5 asked for, only 2.5 - 0.1 = 2.4 is possible before the wall, and the reported speed
    // follows that.
    EXPECT_NEAR(body().velocity().x, (2.5f - 0.1f) / dt, 0.02f / dt);
}

// A walking character meets a loose body as a moving kinematic body does: the pair is found and
// the character's speed is taken from its last two poses, whether the body lay there asleep
// before the character came or was set against it while it walked among static colliders.
TEST_F(PhysicsCharacterTest, PushesABodyInItsWayAtItsOwnSpeed) {
    struct Case {
        const char* name;
        bool there;  // from the start, else set against it after a second's walk
    };
    for (const Case& k : {Case{"asleep in its way", true}, Case{"set against it", false}}) {
        world().FindIncludingInactive("Player")->transform.SetPosition({0, 0.5f, 0});
        world().Destroy(world().FindIncludingInactive("Ball"));
        eng::GameObject* ball = world().CreateObject("Ball");
        ball->transform.SetPosition({-4, 1, 0});
        ball->AddComponent<eng::SphereCollider>()->radius = 0.3f;
        ball->AddComponent<eng::Rigidbody>()->useGravity = false;
        ball->SetActive(k.there);
        Step(3 * kFps);  // long enough for a body left alone to fall asleep
        body().Move({0, -1, 0});
        constexpr float kSpeed = 3;
        for (int i = 0; i < 2 * kFps; ++i) {
            if (i == kFps && !k.there) {
                ball->transform.SetPosition({feet().x - 0.73f, 1, 0});
                ball->SetActive(true);
            }
            body().Move({-kSpeed / kFps, -0.01f, 0});
            Step();
        }
        // Pushed along just ahead of it, never faster than it walks (the character walks on as
        // fast as the ball gives way).
        const Vec3 v = ball->GetComponent<eng::Rigidbody>()->velocity();
        EXPECT_LT(v.x, -0.2f) << k.name;
        EXPECT_GT(v.x, -kSpeed - 0.1f) << k.name;
        EXPECT_NEAR(v.y, 0, 0.1f) << k.name;
        EXPECT_NEAR(ball->transform.position().x, feet().x - 0.7f, 0.2f) << k.name;
    }
}

// A character pressing into a wall frame after frame repeats the same move among the same
// colliders; once anything within its reach changes, the move is worked out afresh.
TEST_F(PhysicsCharacterTest, APressAgainstAWallGivesWayOnceTheWallChanges) {
    eng::GameObject& wall = Obj("Wall");
    struct Case {
        const char* name;
        std::function<void()> change;
        float x;  // where the next press ends
    };
    // With the wall moved, its face is at 3.2 and the body stops at 2.8. Without the wall the
    // press goes its full 0.5, from 2.5 to 3. The crate's face is at 2.5, inside the capsule
    // standing there, so the body ends further back, at 2.1.
    const Case cases[] = {
        {"the wall moved away",
         [&] {
             wall.transform.SetPosition({3.3f, 2, 0});
         },
         2.8f},
        {"the wall disabled", [&] { wall.GetComponent<eng::BoxCollider>()->SetEnabled(false); }, 3},
        {"the wall deactivated", [&] { wall.SetActive(false); }, 3},
        {"a crate put in front of it",
         [&] {
             eng::GameObject* crate = world().CreateObject("Crate");
             crate->transform.localPosition = {2.65f, 1, 0};
             crate->AddComponent<eng::BoxCollider>()->size = {0.3f, 2, 2};
         },
         2.1f},
    };
    for (const Case& k : cases) {
        // Undoes what the earlier cases did to the wall, so that each one starts from the same
        // scene. The Step below then passes it on to physics.
        wall.SetActive(true);
        wall.GetComponent<eng::BoxCollider>()->SetEnabled(true);
        wall.transform.SetPosition({3, 2, 0});
        Obj("Player").transform.SetPosition({0, 0.5f, 0});
        Step();
        body().Move({0, -1, 0});
        body().Move({10, -0.1f, 0});
        // The same press is repeated so that a remembered result can come into use before the
        // change has to cancel it.
        for (int i = 0; i < 3; ++i) {
            body().Move({0.5f, -0.1f, 0});
            EXPECT_NEAR(feet().x, 2.5f, 0.02f) << k.name << ", press " << i;
        }
        k.change();
        // Lets the changed scene reach the colliders before the press that has to notice it.
        Step();
        body().Move({0.5f, -0.1f, 0});
        EXPECT_NEAR(feet().x, k.x, 0.02f) << k.name;
        EXPECT_TRUE(body().isGrounded()) << k.name;
        // The crate exists in one case only. It is removed here, and the following Step completes
        // the destruction.
        if (eng::GameObject* crate = world().Find("Crate")) world().Destroy(crate);
        Step();
    }
}

TEST_F(PhysicsCharacterTest, WalksUpStepsNoHigherThanItsStepOffset) {
    struct Case {
        const char* name;
        float dz;       // the walk
        float endZ;     // where it ends
        float endFeet;  // height of its feet there
    };
    // The low step covers z from -6 to -4, so the walk ends on top of it at 0.2. The high step's
    // face is at z = 4, and the body stops a radius short of it, at 3.6, with its feet still on
    // the floor.
    for (const Case& k :
         {Case{"low step (0.2)", -5, -5, 0.2f}, Case{"high step (0.5)", 5, 4 - 0.4f, 0}}) {
        // Sets the player back to the start, since both walks use the same scene.
        Obj("Player").transform.SetPosition({0, 0.5f, 0});
        body().Move({0, -1, 0});
        // Walk in small moves, as frames do, with a little gravity.
        for (int i = 0; i < 50; ++i)
            body().Move({0, -0.05f, k.dz / 50});
        EXPECT_NEAR(feet().z, k.endZ, 0.03f) << k.name;
        EXPECT_NEAR(feet().y, k.endFeet, 0.03f) << k.name;
        EXPECT_TRUE(body().isGrounded()) << k.name;
    }
}

// Characters meet each other as upright capsules, apart from the broadphase: they must still stop
// at each other, stand apart when put inside each other, and walk away freely.
TEST_F(PhysicsCharacterTest, CharactersStopAtEachOtherButNotAtWhatTheyCarry) {
    eng::GameObject* other = world().CreateObject("Other");
    other->layer = eng::kLayerCharacters;
    other->transform.SetPosition({0, 0, -2.5f});
    auto* otherBody = other->AddComponent<eng::CharacterBody>();
    otherBody->height = 2;
    otherBody->radius = 0.3f;
    // Its head sticks out to the side at the player's height: carried, it blocks no character.
    eng::GameObject* head = world().CreateObject("Head", &other->transform);
    head->layer = eng::kLayerCharacters;
    head->transform.localPosition = {0.9f, 1, 0};
    head->AddComponent<eng::SphereCollider>()->radius = 0.3f;
    Step();
    body().Move({0, -1, 0});
    otherBody->Move({0, -1, 0});
    ASSERT_TRUE(body().isGrounded());

    // Head on: stopped with the capsules touching (0.4 + 0.3 apart), the skin aside.
    body().Move({0, -0.1f, -2});
    EXPECT_NEAR(feet().z, -2.5f + 0.7f, 0.03f);
    EXPECT_GE(feet().z, -2.5f + 0.7f);
    // Walking past beside it, through where its head is, goes on unstopped.
    body().Move({0.9f, -0.1f, 0});
    const float z = feet().z;
    body().Move({0, -0.1f, -1.6f});
    EXPECT_NEAR(feet().z, z - 1.6f, 1e-3f);
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast({-2, 1, -2.5f}, {1, 0, 0}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), other) << "rays still see the other character";

    // Put inside each other, the next move pushes the mover out; a move away is never held.
    body().transform().SetPosition({0.2f, 0, -2.5f});
    body().Move({0, -0.1f, 0});
    const Vec3 apart = feet() - other->transform.position();
    EXPECT_GE((Vec3{apart.x, 0, apart.z}).Length(), 0.7f - 1e-3f);
    body().Move({1, -0.1f, 0});
    EXPECT_NEAR(feet().x - other->transform.position().x, (Vec3{apart.x, 0, apart.z}).Length() + 1,
                0.05f);
}

// Rays and a character's queries keep the settled colliders near them; what comes, goes or
// moves, both while it is new and once it has settled, is met all the same.
TEST_F(PhysicsCharacterTest, QueriesMeetWhatChangedNearThemOnceTheyKeptWhatWasThere) {
    eng::GameObject* post = world().CreateObject("Post");
    post->transform.SetPosition({-4, 1, 0});
    post->AddComponent<eng::BoxCollider>()->size = {0.2f, 2, 2};
    // How far a ray beside the walk (past the walker) meets something, and how far the walk from
    // the start goes.
    auto ray = [] {
        eng::RaycastHit hit;
        return eng::Physics::Raycast({0, 1, 0.7f}, {-1, 0, 0}, hit, 20) ? hit.distance : -1.0f;
    };
    auto walk = [&] {
        Obj("Player").transform.SetPosition({0, 0.01f, 0});
        Step();
        body().Move({0, -0.1f, 0});
        for (int i = 0; i < 8; ++i)
            body().Move({-0.5f, -0.1f, 0});
        return -feet().x;
    };
    Step(10);  // the post settles
    EXPECT_NEAR(ray(), 3.9f, 1e-3f);
    EXPECT_NEAR(walk(), 3.9f - 0.4f, 0.03f);
    struct Change {
        const char* what;
        std::function<void()> change;
        float ray, walk;  // -1: the ray meets nothing
    };
    const Change changes[] = {
        {"moved out of the way",
         [&] {
             post->transform.SetPosition({-4, 1, 6});
         },
         -1, 4},
        {"moved back",
         [&] {
             post->transform.SetPosition({-4, 1, 0});
         },
         3.9f, 3.5f},
        {"disabled", [&] { post->GetComponent<eng::BoxCollider>()->SetEnabled(false); }, -1, 4},
        {"another put nearer",
         [&] {
             eng::GameObject* crate = world().CreateObject("Crate");
             crate->transform.SetPosition({-2, 1, 0});
             crate->AddComponent<eng::BoxCollider>()->size = {0.2f, 2, 2};
         },
         1.9f, 1.5f},
    };
    for (const Change& c : changes) {
        c.change();
        for (int settled : {1, 10}) {
            Step(settled);
            const std::string what = std::string(c.what) + ", after " + std::to_string(settled);
            EXPECT_NEAR(ray(), c.ray, 0.01f) << what;
            EXPECT_NEAR(walk(), c.walk, 0.03f) << what;
        }
    }
}

// Short steps keep a character inside the room its leaf was given: rays still meet it, and the
// head box it carries, where they are after each step.
TEST_F(PhysicsCharacterTest, RaysMeetItAndWhatItCarriesWhereTheyAreAfterEachShortStep) {
    eng::GameObject* head = world().CreateObject("Head", &Obj("Player").transform);
    head->layer = eng::kLayerCharacters;
    head->transform.localPosition = {0, 2.3f, 0};
    head->AddComponent<eng::SphereCollider>()->radius = 0.2f;
    Step();
    body().Move({0, -1, 0});
    const uint32_t mask = (1u << eng::kLayerPlayer) | (1u << eng::kLayerCharacters);
    for (int i = 1; i <= 12; ++i) {
        body().Move({-0.02f, -0.01f, 0});
        Step();
        const float x = feet().x;
        // Across the leading side of each, just inside it.
        struct Case {
            const char* name;
            Vec3 from;
            const eng::GameObject* hit;
        };
        for (const Case& k : {Case{"body", {x - 0.39f, 1, -3}, &Obj("Player")},
                              Case{"head", {x - 0.19f, 2.3f, -3}, head}}) {
            eng::RaycastHit hit;
            ASSERT_TRUE(eng::Physics::Raycast(k.from, {0, 0, 1}, hit, 10, mask))
                << k.name << " after step " << i;
            EXPECT_EQ(&hit.collider->gameObject(), k.hit) << k.name << " after step " << i;
        }
    }
}

TEST_F(PhysicsCharacterTest, IsSeenByRaysAndSphereQueriesOnItsLayer) {
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast({-5, 1.5f, 0}, {1, 0, 0}, hit));
    // The character body is a collider itself, so the hit points straight at it.
    EXPECT_EQ(hit.collider, &body());
    // No move is made in this test, so the capsule still stands from 0.5 to 2.5 and the ray at 1.5
    // meets its side, 5 - 0.4 = 4.6 away.
    EXPECT_NEAR(hit.distance, 4.6f, 1e-3f);
    EXPECT_EQ(Names(eng::Physics::OverlapSphere({0, 1.5f, 0}, 0.1f, 1u << eng::kLayerPlayer)),
              std::vector<std::string>{"Player"});
}

}  // namespace
}  // namespace physics_test
