// Scene objects: transforms and parenting, handles, destruction, surviving scene loads, lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "engine/registry.h"
#include "support/test_world.h"

namespace {

using eng::GameObject;
using eng::Quat;
using eng::Ref;
using eng::Vec3;

// Its one field is listed by name so that scene text can set it, as the lookup tests do with
// "value": 2. The default of 0 stands when the text leaves it out.
class TestProbeObjects : public eng::Component {
public:
    int value = 0;
    BRASTION_FIELDS(TestProbeObjects, value)
};
// Carries no data. It gives an object a component of a second type, so a test can destroy one
// component and see that its neighbour stays.
class TestProbeObjectsOther : public eng::Component {};
// Scene text names components by these type strings. The sized probes further down are only added
// from code with AddComponent and have no such line.
BRASTION_COMPONENT(TestProbeObjects)
BRASTION_COMPONENT(TestProbeObjectsOther)

// A family for searches by a base class; the finder searches from inside its Enabled hook.
class TestProbeKind : public eng::Component {
public:
    int value = 0;
};
class TestProbeKindA : public TestProbeKind {};
class TestProbeKindB : public TestProbeKind {};
class TestProbeFinder : public eng::Component {
public:
    // Shared by all finders. It points at a vector local to a test, so the test sets it just
    // before the step it watches and puts it back to null afterwards; while it is null the hook
    // does nothing.
    static inline std::vector<int>* seen = nullptr;
    // Appends the values in the order the search returns them and never clears the vector, so a
    // test that watches two steps has to clear it in between.
    void Enabled() override {
        if (seen)
            for (TestProbeKind* k : eng::World::Get().FindObjectsOfType<TestProbeKind>())
                seen->push_back(k->value);
    }
};
BRASTION_COMPONENT(TestProbeFinder)
BRASTION_COMPONENT(TestProbeKindA)
BRASTION_COMPONENT(TestProbeKindB)

// Components of several sizes, one beyond the pooled sizes and one over-aligned.
class TestProbeFilled : public eng::Component {
public:
    // The pair lets the memory test treat components of every size alike: Fill marks the whole
    // payload with one byte, and Holds later tells whether anything else has written over it.
    virtual void Fill(unsigned char v) = 0;
    virtual bool Holds(unsigned char v) const = 0;
};
template <size_t N>
class TestProbeSized : public TestProbeFilled {
public:
    // Left uninitialised, so Holds means something only after Fill has run.
    unsigned char bytes[N];
    void Fill(unsigned char v) override { std::fill(std::begin(bytes), std::end(bytes), v); }
    bool Holds(unsigned char v) const override {
        return std::all_of(std::begin(bytes), std::end(bytes),
                           [v](unsigned char b) { return b == v; });
    }
};
// Its payload is only 40 bytes, but alignment rounds the object's size up to a multiple of 64, and
// its address must be such a multiple as well.
class alignas(64) TestProbeAligned : public TestProbeSized<40> {};

// Compares each axis on its own with an absolute tolerance of 0.0001, which leaves room for float
// rounding in the quaternion products. A mismatch is reported without ending the test.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}
// Two rotations are the same when they turn the axes the same way.
void ExpectSameRotation(Quat a, Quat b, const char* what) {
    // The quaternions are not compared number by number, because q and -q are the same rotation.
    // Two axes are enough: once forward and up agree, the third has no freedom left.
    ExpectNear(a * Vec3::Forward(), b * Vec3::Forward(), what);
    ExpectNear(a * Vec3::Up(), b * Vec3::Up(), what);
}

using Objects = testing_support::TestWorld;

TEST_F(Objects, ChildPoseFollowsParentPositionRotationAndScale) {
    GameObject* parent = world().CreateObject("Parent");
    parent->transform.localPosition = {1, 2, 3};
    parent->transform.localRotation = Quat::Euler(0, 90, 0);  // forward turns to the right
    parent->transform.localScale = {2, 2, 2};
    GameObject* child = world().CreateObject("Child", &parent->transform);
    child->transform.localPosition = {0, 0, 1};
    child->transform.localRotation = Quat::Euler(0, 90, 0);
    child->transform.localScale = {1, 3, 1};

    // The local (0, 0, 1) is scaled by 2 to (0, 0, 2), turned to the right into (2, 0, 0) and
    // added to (1, 2, 3), giving (3, 2, 3). Scaling after the move, or leaving out the turn, would
    // give another point.
    ExpectNear(child->transform.position(), {3, 2, 3}, "position");
    // The two quarter turns about the same axis add up to 180 degrees, which is also why forward
    // ends up as (0, 0, -1) below.
    ExpectSameRotation(child->transform.rotation(), Quat::Euler(0, 180, 0), "rotation");
    ExpectNear(child->transform.eulerAngles(), {0, 180, 0}, "euler angles");
    // Scales multiply axis by axis: 2 times (1, 3, 1).
    ExpectNear(child->transform.lossyScale(), {2, 6, 2}, "scale");
    ExpectNear(child->transform.forward(), {0, 0, -1}, "forward");

    // World-space setters convert into the parent's space.
    child->transform.SetPosition({1, 2, 5});
    // The inverse runs in the opposite order. (1, 2, 5) less the parent's (1, 2, 3) is (0, 0, 2),
    // turning back by 90 degrees gives (-2, 0, 0), and dividing by the scale of 2 gives (-1, 0,
    // 0).
    ExpectNear(child->transform.localPosition, {-1, 0, 0}, "local position from world");
    child->transform.SetRotation(Quat::Euler(0, 45, 0));
    // The wanted 45 degrees less the parent's 90 leaves -45.
    ExpectSameRotation(child->transform.localRotation, Quat::Euler(0, -45, 0), "local rotation");
    ExpectNear(parent->transform.InverseTransformPoint(parent->transform.TransformPoint({4, 5, 6})),
               {4, 5, 6}, "point round trip");
}

TEST_F(Objects, SetParentKeepsTheWorldPoseUnlessAskedNotTo) {
    GameObject* parent = world().CreateObject("Parent");
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.localRotation = Quat::Euler(0, 90, 0);
    parent->transform.localScale = {2, 2, 2};
    GameObject* a = world().CreateObject("A");
    a->transform.localPosition = {1, 2, 3};
    a->transform.localRotation = Quat::Euler(30, 0, 0);
    a->transform.localScale = {4, 4, 4};
    GameObject* b = world().CreateObject("B");
    b->transform.localPosition = {1, 2, 3};

    // With the default arguments the local pose is rewritten so that the world pose stays. The
    // parent is moved, turned and scaled, so a conversion that skipped one of the three would
    // show.
    a->transform.SetParent(&parent->transform);
    EXPECT_EQ(a->transform.parent(), &parent->transform);
    ASSERT_EQ(parent->transform.childCount(), 1);
    ExpectNear(a->transform.position(), {1, 2, 3}, "world position kept");
    ExpectSameRotation(a->transform.rotation(), Quat::Euler(30, 0, 0), "world rotation kept");
    ExpectNear(a->transform.lossyScale(), {4, 4, 4}, "world scale kept");
    // A world scale of 4 under a parent of scale 2 needs a local scale of 2.
    ExpectNear(a->transform.localScale, {2, 2, 2}, "local scale");

    // Passing false keeps the local numbers instead, so the object jumps in the world.
    b->transform.SetParent(&parent->transform, false);
    ExpectNear(b->transform.localPosition, {1, 2, 3}, "local position kept");
    // (1, 2, 3) doubled is (2, 4, 6). The quarter turn sends z to x and x to -z, giving (6, 4,
    // -2), and the parent's x of 10 makes it (16, 4, -2).
    ExpectNear(b->transform.position(), {16, 4, -2}, "moved with the parent");

    // Back to the root keeps the pose too; a cycle is refused.
    a->transform.SetParent(nullptr);
    ExpectNear(a->transform.position(), {1, 2, 3}, "unparented");
    // Only b is left below the parent, since a has gone back to the root.
    EXPECT_EQ(parent->transform.childCount(), 1);
    // b is already a child of parent, so this would close a loop. The call must leave parent at
    // the root; otherwise any walk up the hierarchy would not end.
    parent->transform.SetParent(&b->transform);
    EXPECT_EQ(parent->transform.parent(), nullptr);
}

TEST_F(Objects, FindsChildrenByPathAndObjectsByName) {
    BuildScene(R"({"objects": [
        {"name": "HUD", "children": [
            {"name": "Panel", "children": [{"name": "Text"}, {"name": "Icon"}]},
            {"name": "Text"}]}]})");
    GameObject* hud = world().Find("HUD");
    ASSERT_NE(hud, nullptr);
    eng::Transform* icon = hud->transform.Find("Panel/Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->gameObject().name, "Icon");
    EXPECT_EQ(icon->parent()->gameObject().name, "Panel");
    // Two objects are named "Text". A name without a slash must give the direct child of HUD, not
    // the one inside Panel.
    EXPECT_EQ(&hud->transform.Find("Text")->parent()->gameObject(), hud);
    EXPECT_EQ(hud->transform.Find("Panel/Missing"), nullptr);
    EXPECT_EQ(hud->transform.Find("Icon"), nullptr);  // a path starts at the direct children
    EXPECT_EQ(&icon->root(), &hud->transform);
    EXPECT_EQ(world().Find("Nobody"), nullptr);
}

TEST_F(Objects, RefsReadNullOnceTheDestroyedTargetGoesAtTheEndOfTheFrame) {
    GameObject* o = world().CreateObject("Doomed");
    auto* c = o->AddComponent<TestProbeObjects>();
    GameObject* keeper = world().CreateObject("Keeper");
    auto* kc = keeper->AddComponent<TestProbeObjects>();
    auto* other = keeper->AddComponent<TestProbeObjectsOther>();
    Ref<GameObject> ro(o);
    Ref<TestProbeObjects> rc(c);
    Ref<TestProbeObjects> rkc(kc);
    Ref<TestProbeObjectsOther> rother(other);

    // Destroy only queues the request. References and the objects themselves stay usable until
    // Step ends the frame, so code later in the same frame can still hold them.
    world().Destroy(o);
    world().Destroy(other);
    EXPECT_TRUE(ro) << "still there until the end of the frame";
    EXPECT_TRUE(rother);
    // Searches are stricter than references: a component queued for destruction is no longer
    // found, although rother above still reads as alive.
    EXPECT_EQ(keeper->GetComponent<TestProbeObjectsOther>(), nullptr);
    Step();
    EXPECT_FALSE(ro);
    EXPECT_EQ(ro.get(), nullptr);
    EXPECT_TRUE(ro == nullptr);
    // c was never passed to Destroy itself; it goes because its object does.
    EXPECT_FALSE(rc) << "a component goes with its object";
    EXPECT_FALSE(rother) << "a component destroyed on its own";
    EXPECT_TRUE(rkc);
    // The entry of the destroyed component has left the list too, and only kc remains.
    EXPECT_EQ(keeper->components().size(), 1u);
    EXPECT_EQ(world().Find("Doomed"), nullptr);

    // A new object that reuses the slot is not the old one.
    GameObject* fresh = world().CreateObject("Fresh");
    EXPECT_FALSE(ro);
    EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(Objects, DestroyingAParentDestroysItsChildren) {
    GameObject* parent = world().CreateObject("Parent");
    GameObject* child = world().CreateObject("Child", &parent->transform);
    GameObject* grandchild = world().CreateObject("Grandchild", &child->transform);
    Ref<GameObject> rc(child), rg(grandchild);
    // Counted while all three generations exist, so the difference of 3 below shows that the
    // grandchild goes as well, not just the direct child.
    size_t before = world().objectCount();
    world().Destroy(parent);
    Step();
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rg);
    EXPECT_EQ(world().objectCount(), before - 3);
}

TEST_F(Objects, DestroyWithADelayWaitsInScaledTime) {
    GameObject* o = world().CreateObject("Later");
    Ref<GameObject> r(o);
    eng::Time::SetTimeScale(0.5f);
    world().Destroy(o, 0.5f);  // one second of real time at half speed
    // 0.9 s at half speed is 0.45 s of game time, short of the 0.5 s delay. The next 0.1 s brings
    // it to exactly 0.5, which must be enough.
    Wait(0.9);
    EXPECT_TRUE(r);
    Wait(0.1);
    EXPECT_FALSE(r);

    GameObject* frozen = world().CreateObject("Frozen");
    Ref<GameObject> rf(frozen);
    world().Destroy(frozen, 0.1f);
    // The delay is already running when time stops. It must be held rather than dropped, so that
    // it runs out once the scale is 1 again.
    eng::Time::SetTimeScale(0);
    Wait(2);
    EXPECT_TRUE(rf) << "no game time passes at time scale 0";
    eng::Time::SetTimeScale(1);
    Wait(0.1);
    EXPECT_FALSE(rf);
}

TEST_F(Objects, DestroyQueuedThenDestroyedImmediatelyIsHarmless) {
    // The queued request must not outlive its target and hit whatever takes its memory.
    GameObject* a = world().CreateObject("A");
    // The object is in the queue when DestroyImmediate removes it, so the queue has to let go of
    // it before Step works through what is left.
    world().Destroy(a);
    world().DestroyImmediate(a);
    // Made right after the removal, when a is the likeliest memory to be handed out again. A stale
    // request would then destroy b.
    GameObject* b = world().CreateObject("B");
    GameObject* parent = world().CreateObject("Parent");
    GameObject* child = world().CreateObject("Child", &parent->transform);
    // The same danger by an indirect way: the child is queued, but it is its parent that is
    // destroyed at once and takes the child along.
    world().Destroy(child);
    world().DestroyImmediate(parent);
    GameObject* c = world().CreateObject("C");
    Ref<GameObject> rb(b), rc(c);
    Step();
    EXPECT_TRUE(rb);
    EXPECT_TRUE(rc);
    // Only b and c are left; a, parent and child are each gone exactly once.
    EXPECT_EQ(world().objectCount(), 2u);
}

TEST_F(Objects, SurviveSceneLoadsKeepsTheWholeHierarchyAcrossALoad) {
    LoadScene("MainMenu");
    GameObject* keeper = world().CreateObject("Keeper");
    GameObject* child = world().CreateObject("KeeperChild", &keeper->transform);
    auto* probe = child->AddComponent<TestProbeObjects>();
    probe->value = 7;
    GameObject* doomed = world().CreateObject("Doomed");
    GameObject* later = world().CreateObject("Later");
    world().SurviveSceneLoads(child);  // marks its root
    world().SurviveSceneLoads(later);
    // Starts a delay that has to outlast two scene loads, because later is marked to survive them.
    world().Destroy(later, 0.5f);
    Ref<GameObject> rk(keeper), rc(child), rd(doomed), rl(later);
    Ref<TestProbeObjects> rp(probe);
    // The call above was given the child, yet the flag is on the keeper: whole hierarchies
    // survive, never a branch alone.
    EXPECT_TRUE(keeper->survivesSceneLoads());

    // This only asks for the load; the new scene is expected to be in place after one Step.
    ASSERT_TRUE(world().RequestLoadScene("Chapters"));
    Step();
    EXPECT_EQ(world().activeSceneName(), "Chapters");
    EXPECT_TRUE(Traced("scene: 1 Chapters"));
    EXPECT_TRUE(rk);
    EXPECT_TRUE(rc);
    ASSERT_TRUE(rp);
    EXPECT_EQ(rp->value, 7);
    EXPECT_FALSE(rd);
    // The same pointer, so the object was carried over and not made again.
    EXPECT_EQ(world().Find("KeeperChild"), child);

    LoadScene("Survival");
    EXPECT_TRUE(rk);
    EXPECT_TRUE(rl) << "its delay has not passed yet";
    Wait(0.5);
    EXPECT_FALSE(rl) << "a delayed destruction survives a scene load with its object";
}

TEST_F(Objects, LookupsSeeActiveObjectsOnlyAndTagsInCreationOrder) {
    BuildScene(R"({"objects": [
        {"name": "E1", "tag": "TestEnemy", "active": false,
         "components": [{"type": "TestProbeObjects", "value": 1}]},
        {"name": "E2", "tag": "TestEnemy", "components": [{"type": "TestProbeObjects", "value": 2}]},
        {"name": "Group", "active": false, "children": [
            {"name": "E3", "tag": "TestEnemy"}]},
        {"name": "E4", "tag": "TestEnemy"},
        {"name": "Off", "components": [{"type": "TestProbeObjects", "value": 5, "enabled": false}]}
    ]})");
    GameObject* e1 = world().FindIncludingInactive("E1");
    GameObject* e2 = world().Find("E2");
    GameObject* e3 = world().FindIncludingInactive("E3");
    GameObject* e4 = world().Find("E4");
    ASSERT_TRUE(e1 && e2 && e3 && e4);

    EXPECT_EQ(world().Find("E1"), nullptr);
    EXPECT_EQ(world().Find("E3"), nullptr) << "inactive through its parent";
    // E1 comes first in creation order but is inactive, so the answer is E2. AllWithTag below is
    // the lookup that ignores activity.
    EXPECT_EQ(world().FindWithTag("TestEnemy"), e2);
    EXPECT_EQ(world().FindAllWithTag("TestEnemy"), (std::vector<GameObject*>{e2, e4}));
    EXPECT_EQ(world().AllWithTag("TestEnemy"), (std::vector<GameObject*>{e1, e2, e3, e4}));
    EXPECT_EQ(world().FindWithTag("TestNobody"), nullptr);
    ASSERT_NE(world().FindObjectOfType<TestProbeObjects>(), nullptr);
    // E1's component has value 1 but sits on an inactive object, and the one with value 5 is
    // disabled, which leaves 2.
    EXPECT_EQ(world().FindObjectOfType<TestProbeObjects>()->value, 2);
    EXPECT_EQ(world().FindObjectsOfType<TestProbeObjects>().size(), 1u);
    // Passing true brings in components on inactive objects and disabled ones alike: the values 1,
    // 2 and 5.
    EXPECT_EQ(world().FindObjectsOfType<TestProbeObjects>(true).size(), 3u);

    // Activation changes what is found; the index keeps creation order.
    e1->SetActive(true);
    world().FindIncludingInactive("Group")->SetActive(true);
    EXPECT_EQ(world().FindWithTag("TestEnemy"), e1);
    EXPECT_EQ(world().FindAllWithTag("TestEnemy"), (std::vector<GameObject*>{e1, e2, e3, e4}));
    EXPECT_EQ(world().FindObjectOfType<TestProbeObjects>()->value, 1);

    // A tag change moves the object to its place in the new tag's creation order.
    e4->SetTag("TestBoss");
    // Tagged in the order e4, e2, e1, so a list that merely appended would come out backwards.
    e2->SetTag("TestBoss");
    e1->SetTag("TestBoss");
    EXPECT_EQ(world().FindAllWithTag("TestBoss"), (std::vector<GameObject*>{e1, e2, e4}));
    EXPECT_EQ(world().FindAllWithTag("TestEnemy"), (std::vector<GameObject*>{e3}));
    EXPECT_TRUE(e1->CompareTag("TestBoss"));
    // An empty tag is stored as "Untagged", and the object leaves the index of its old tag.
    e3->SetTag("");
    EXPECT_EQ(e3->tag(), "Untagged");
    EXPECT_EQ(world().FindWithTag("TestEnemy"), nullptr);

    // A destroyed object leaves the index; a component destroyed this frame is not found.
    world().Destroy(e1->GetComponent<TestProbeObjects>());
    world().Destroy(e2->GetComponent<TestProbeObjects>());
    // No Step has run yet, but the two queued components are already hidden. The third one is
    // disabled, so a plain search finds nothing, while the search that includes inactive ones
    // finds just that one.
    EXPECT_EQ(world().FindObjectOfType<TestProbeObjects>(), nullptr);
    EXPECT_EQ(world().FindObjectsOfType<TestProbeObjects>(true).size(), 1u);
    world().Destroy(e1);
    Step();
    EXPECT_EQ(world().FindAllWithTag("TestBoss"), (std::vector<GameObject*>{e2, e4}));
}

// Setting a local pose to the value it has is no move: nothing below it is worked out again and
// the physics hears of no change (an animation holding a limb still).
TEST_F(Objects, SettingThePoseItHasIsNoMove) {
    GameObject* arm = world().CreateObject("Arm");
    GameObject* hand = world().CreateObject("Hand", &arm->transform);
    arm->transform.localPosition = {1, 2, 3};
    // Only watched transforms are reported as moved. The hand is watched and the arm is not, so
    // the test sees whether a change of the parent reaches a child.
    hand->transform.Watch(true);
    (void)hand->transform.position();
    // Taking the list empties it. This throws away the moves made during setup, so that the next
    // call reports only what follows.
    eng::Transform::TakeMoved();
    arm->transform.localPosition = eng::Vec3{1, 2, 3};
    // Writing back the very same rotation must count as no change, just like writing an equal
    // position.
    arm->transform.localRotation = arm->transform.localRotation;
    EXPECT_TRUE(eng::Transform::TakeMoved().empty());
    arm->transform.localPosition = eng::Vec3{1, 2, 4};
    auto moved = eng::Transform::TakeMoved();
    // The arm moved and the hand moved with it, but only the watched hand is listed. Its local
    // position is zero, so it ends up where the arm is.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].get(), hand);
    EXPECT_EQ(hand->transform.position(), (eng::Vec3{1, 2, 4}));
    hand->transform.Watch(false);
}

// Children and tag lists drop an entry in constant time, leaving a hole: the order of the rest
// must not change and counts must not see the holes.
TEST_F(Objects, RemovalsKeepTheOrderOfChildrenAndOfTaggedObjects) {
    GameObject* parent = world().CreateObject("Parent");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 7; ++i) {
        kids.push_back(world().CreateObject("K" + std::to_string(i), &parent->transform));
        kids.back()->SetTag("TestKid");
    }
    // Walks by index through childCount and GetChild, so a hole that was counted or returned would
    // show as a wrong name or a null child.
    auto names = [&] {
        std::string out;
        for (int i = 0; i < parent->transform.childCount(); ++i)
            out += parent->transform.GetChild(i)->gameObject().name + " ";
        return out;
    };
    world().Destroy(kids[1]);
    world().Destroy(kids[4]);
    Step();
    EXPECT_EQ(parent->transform.childCount(), 5);
    EXPECT_EQ(names(), "K0 K2 K3 K5 K6 ");
    kids[5]->transform.SetParent(nullptr);
    // Leaving and coming back puts K0 at the end of the children: an object keeps no claim to its
    // former place among siblings. The tag list below differs, since it goes by creation and still
    // has K0 first.
    kids[0]->transform.SetParent(nullptr);
    kids[0]->transform.SetParent(&parent->transform);
    EXPECT_EQ(names(), "K2 K3 K6 K0 ");
    EXPECT_EQ(parent->transform.Find("K6"), &kids[6]->transform);
    EXPECT_EQ(world().FindAllWithTag("TestKid"),
              (std::vector<GameObject*>{kids[0], kids[2], kids[3], kids[5], kids[6]}));
    // More holes than entries squeeze the list; a tag given back finds its creation place.
    kids[2]->SetTag("TestOther");
    kids[3]->SetTag("TestOther");
    kids[6]->SetTag("TestOther");
    // Kids 0 and 5 were the only ones left with the tag, and 3 must return between them, not at
    // the end.
    kids[3]->SetTag("TestKid");
    EXPECT_EQ(world().FindAllWithTag("TestKid"),
              (std::vector<GameObject*>{kids[0], kids[3], kids[5]}));
    EXPECT_EQ(world().FindWithTag("TestOther"), kids[2]);
}

// Finding by type goes through lists the world keeps; they must find exactly what a walk over
// every object would, in creation order (objects first, then each object's components), also
// from inside hooks and for a class first searched for after its components were made.
TEST_F(Objects, FindByTypeFollowsEveryChangeInCreationOrder) {
    auto values = [&](bool includeInactive = false) {
        std::vector<int> out;
        for (TestProbeKind* k : world().FindObjectsOfType<TestProbeKind>(includeInactive))
            out.push_back(k->value);
        return out;
    };
    std::vector<GameObject*> objects;
    for (int i = 0; i < 40; ++i)
        objects.push_back(world().CreateObject("K" + std::to_string(i)));
    // Made before the class was ever searched for.
    for (int i = 0; i < 40; ++i) {
        // Odd objects get kind A and even ones kind B, so a search by the base class has to merge
        // two types. The cast gives both branches of the conditional a common type.
        TestProbeKind* k =
            i % 2 ? static_cast<TestProbeKind*>(objects[i]->AddComponent<TestProbeKindA>())
                  : objects[i]->AddComponent<TestProbeKindB>();
        k->value = i;
    }
    std::vector<int> all(40);
    for (int i = 0; i < 40; ++i)
        all[i] = i;
    EXPECT_EQ(values(), all);
    // Object 1 is the first odd one, so it holds the first kind A.
    EXPECT_EQ(world().FindObjectOfType<TestProbeKindA>()->value, 1);

    // A component added later to an early object comes in that object's place.
    objects[0]->AddComponent<TestProbeKindA>()->value = 100;
    EXPECT_EQ(values()[1], 100);
    // Disabled, deactivated or destroyed ones are gone, and come back in their place.
    objects[3]->GetComponent<TestProbeKind>()->SetEnabled(false);
    objects[5]->SetActive(false);
    // Destroys 25 components, those of objects 10 to 34, without a Step. They must vanish from the
    // search at once, including the one that takes in inactive ones.
    for (int i = 10; i < 35; ++i)
        world().Destroy(objects[i]->GetComponent<TestProbeKind>());
    std::vector<int> now{0, 100, 1, 2, 4, 6, 7, 8, 9, 35, 36, 37, 38, 39};
    EXPECT_EQ(values(), now);
    // The two extra are the disabled 3 and the 5 on the deactivated object; the destroyed ones are
    // not counted.
    EXPECT_EQ(values(true).size(), now.size() + 2);
    objects[3]->GetComponent<TestProbeKind>()->SetEnabled(true);
    objects[5]->SetActive(true);
    // Index 4 is after 0, 100, 1 and 2. With the 3 in place, 5 belongs at index 6, right after the
    // 4.
    now.insert(now.begin() + 4, 3);
    now.insert(now.begin() + 6, 5);
    EXPECT_EQ(values(), now);

    // A hook sees what the file made, later objects and later components of its own included.
    std::vector<int> seen;
    TestProbeFinder::seen = &seen;
    // Removes the forty objects, so the pointers in the vector must not be used from here on.
    world().Clear();
    BuildScene(R"({"objects": [
        {"name": "Finder", "components": [{"type": "TestProbeFinder"}]},
        {"name": "Later", "components": [{"type": "TestProbeKindA"}],
         "children": [{"name": "Child"}]}]})");
    TestProbeFinder::seen = nullptr;
    // The 0 is the default value of the kind on Later. That object is listed after the finder, yet
    // the hook already sees it.
    EXPECT_EQ(seen, (std::vector<int>{0}));
    seen.clear();
    GameObject* later = world().Find("Later");
    later->SetActive(false);
    // Added while the object is inactive, so the hook waits for the SetActive below, when the
    // values 7 and 8 are in place.
    later->AddComponent<TestProbeFinder>();
    later->GetComponent<TestProbeKindA>()->value = 7;
    world().FindIncludingInactive("Child")->AddComponent<TestProbeKindB>()->value = 8;
    TestProbeFinder::seen = &seen;
    later->SetActive(true);  // the finder is enabled before the kinds on it and below it
    TestProbeFinder::seen = nullptr;
    // The 7 on the finder's own object is seen and the 8 on the child is not: while the hook runs,
    // the objects below are not yet found.
    EXPECT_EQ(seen, (std::vector<int>{7}));
}

// A kept lookup is worked out again after every kind of change that could alter its answer, and
// then answers as a fresh search would; while nothing changes it is not searched again.
TEST_F(Objects, AKeptLookupFollowsEveryChangeThatCouldAlterIt) {
    BuildScene(R"({"objects": [
        {"name": "C", "components": [{"type": "TestProbeObjects", "value": 3}]},
        {"name": "A", "tag": "TestHero", "children": [
            {"name": "AChild", "components": [{"type": "TestProbeObjects", "value": 1}]}]},
        {"name": "B", "tag": "TestHero", "components": [{"type": "TestProbeObjects", "value": 2}]}
    ]})");
    GameObject *a = world().Find("A"), *b = world().Find("B"), *c = world().Find("C");
    GameObject* child = world().Find("AChild");
    ASSERT_TRUE(a && b && c && child);
    // The shape of the player's lookup: the first tagged object's, else any live one.
    auto fresh = [&]() -> TestProbeObjects* {
        // Only the first tagged object is asked. If it has no probe in its hierarchy, the search
        // goes on to any live component, not to the next tagged object.
        if (GameObject* o = world().FindWithTag("TestHero"))
            if (auto* p = o->GetComponentInChildren<TestProbeObjects>()) return p;
        return world().FindObjectOfType<TestProbeObjects>();
    };
    eng::KeptLookup<TestProbeObjects> kept;
    int searches = 0;
    // Counts real searches, because the inner function runs only when the kept answer cannot be
    // used. A null answer reads as 0, which no component here has as its value.
    auto ask = [&] {
        TestProbeObjects* p = kept.Get([&] {
            ++searches;
            return fresh();
        });
        return p ? p->value : 0;
    };
    EXPECT_EQ(ask(), 1);
    Step();
    EXPECT_EQ(ask(), 1);
    EXPECT_EQ(searches, 1) << "nothing changed";

    struct Change {
        const char* what;
        std::function<void()> apply;
        int value;
    };
    // The steps build on one another, so their order matters. In the first, A keeps the tag but
    // loses its only probe, and the fallback finds C's 3, as C was created first. Later, once C is
    // disabled and B's component destroyed, nothing is left and the value is 0.
    const std::vector<Change> changes = {
        {"child moved away", [&] { child->transform.SetParent(&c->transform); }, 3},
        {"child moved back", [&] { child->transform.SetParent(&a->transform); }, 1},
        {"first tagged deactivated", [&] { a->SetActive(false); }, 2},
        {"tag taken off", [&] { b->SetTag(""); }, 3},
        {"component disabled", [&] { c->GetComponent<TestProbeObjects>()->SetEnabled(false); }, 2},
        {"component destroyed", [&] { world().Destroy(b->GetComponent<TestProbeObjects>()); }, 0},
        {"component added", [&] { b->AddComponent<TestProbeObjects>()->value = 4; }, 4},
        {"first tagged reactivated", [&] { a->SetActive(true); }, 1},
        {"object destroyed",
         [&] {
             world().Destroy(a);
             // Lets the destruction finish within the change, so the lookup is asked after A has
             // really gone and B's 4 is next.
             Step();
         },
         4},
        {"object made and tagged",
         [&] {
             GameObject* d = world().CreateObject("D");
             d->AddComponent<TestProbeObjects>()->value = 5;
             // The component alone would not alter the answer, as B's 4 was created earlier. The
             // tag makes D the first tagged object, and its 5 wins.
             d->SetTag("TestHero");
         },
         5},
    };
    for (const Change& change : changes) {
        change.apply();
        EXPECT_EQ(ask(), change.value) << change.what;
        // The table gives the expected number, and this checks it against a search made from
        // nothing, so a mistake in either one shows.
        TestProbeObjects* now = fresh();
        EXPECT_EQ(ask(), now ? now->value : 0) << change.what;
    }
}

TEST_F(Objects, ComponentsOfEverySizeKeepTheirOwnMemoryThroughReuse) {
    struct Made {
        Ref<GameObject> object;
        // Plain pointers, valid only while the object's reference still reads as alive; each goes
        // with the byte its component was filled with.
        std::vector<std::pair<TestProbeFilled*, unsigned char>> parts;
    };
    std::vector<Made> made;
    int serial = 0;
    auto make = [&] {
        GameObject* o = world().CreateObject("Sized");
        Made m{Ref<GameObject>(o), {}};
        auto add = [&](auto* c) {
            // Counts on through all components and wraps after 255. The seven parts of one object
            // still get seven different bytes, so one that runs into another is noticed.
            unsigned char v = static_cast<unsigned char>(++serial);
            c->Fill(v);
            m.parts.emplace_back(c, v);
        };
        add(o->AddComponent<TestProbeSized<1>>());
        add(o->AddComponent<TestProbeSized<17>>());
        add(o->AddComponent<TestProbeSized<33>>());
        add(o->AddComponent<TestProbeSized<49>>());
        add(o->AddComponent<TestProbeSized<300>>());
        add(o->AddComponent<TestProbeSized<700>>());
        auto* aligned = o->AddComponent<TestProbeAligned>();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
        add(aligned);
        made.push_back(std::move(m));
    };
    auto check = [&] {
        std::set<TestProbeFilled*> distinct;
        for (const Made& m : made) {
            // The parts of a destroyed object are dangling pointers and must not be touched.
            if (!m.object) continue;
            for (auto [c, v] : m.parts) {
                // The set is new for each check, so an address may return over time but must not
                // belong to two live components at once.
                EXPECT_TRUE(distinct.insert(c).second) << "two live components share memory";
                EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % alignof(std::max_align_t), 0u);
                EXPECT_TRUE(c->Holds(v));
            }
        }
    };
    for (int i = 0; i < 600; ++i)
        make();
    // Every second object goes, 300 in all, which scatters the freed blocks between live ones of
    // the same sizes.
    for (size_t i = 0; i < made.size(); i += 2)
        world().Destroy(made[i].object.get());
    // The memory is only given back when the frame ends. Without this step the next 400 objects
    // would have nothing to reuse.
    Step();
    for (int i = 0; i < 400; ++i)
        make();
    // Goes over the 300 survivors and the 400 newcomers, 4900 components in all, so damage done by
    // reuse shows on either side.
    check();
}

}  // namespace
