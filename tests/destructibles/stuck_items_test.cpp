// What is stuck to an explosive when it goes: bullet marks are put away under the object pool,
// arrows drop loose for the player to pick up; a pooled explosive keeps what it carries.
#include <gtest/gtest.h>

#include "destructibles/ExplosiveObject.h"
#include "destructibles_world.h"
#include "engine/detail/scene_loader.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "platform/Arrow.h"
#include "platform/BulletMark.h"
#include "platform/ObjectPool.h"

namespace destructibles_test {
namespace {

// A loose arrow, not yet stuck anywhere.
std::string ArrowObj(const std::string& name, eng::Vec3 at) {
    // The arrow gets a renderer, a collider and a body because sticking and dropping change the
    // state of all three, and the tests check each of them.
    return Obj(name, at, R"({"type": "Renderer", "size": [0.02, 0.02, 0.6]},
                            {"type": "BoxCollider", "size": [0.02, 0.02, 0.6]},
                            {"type": "Rigidbody", "mass": 0.1}, {"type": "Arrow"})");
}

// The scene with a placed drum uses this pool only as the parent for put-away marks. Its entry
// still preloads the drum template, so SetUp must have defined that before the scene is built.
const std::string kPool = R"({"name": "Pool", "transform": {"position": [0, -50, 0]},
    "components": [{"type": "ObjectPool", "entries": [
        {"index": 3, "prefab": "DestructiblesTest/StuckPooledDrum", "preload": 1}]}]})";

// Fixture for items stuck to a drum. A test builds a scene containing Arrow0 and Arrow1, calls
// Stick, destroys the drum's hit points and waits out the sound. The items are held as Refs, so
// one destroyed along with the drum would read as false.
class StuckItems : public DestructiblesWorld {
protected:
    void SetUp() override {
        DestructiblesWorld::SetUp();
        eng::SceneBuilder::DefineTemplate("DestructiblesTest/StuckPooledDrum",
                                          R"({"name": "PooledDrum", "components": [)" +
                                              Drum(10, 0, R"(, "objectPoolIndex": 3)") + "]}");
    }

    // Two marks and two arrows stuck in `drum`; the second of each then deactivated.
    void Stick(eng::GameObject& drum) {
        // Both arrows must already be in the scene. A failed ASSERT here ends only this helper,
        // and the calling test carries on.
        eng::Vec3 c = drum.transform.position();
        for (int i = 0; i < 2; ++i) {
            float y = 0.1f * static_cast<float>(i);
            // The drum's box is 0.5 deep, so an offset of −0.25 puts the mark on its front face
            // with the normal pointing outwards.
            marks[i] = plat::BulletMark::Leave({"Effects/BulletMark"}, drum,
                                               c + eng::Vec3{0, y, -0.25f}, {0, 0, -1});
            ASSERT_TRUE(marks[i]);
            arrows[i] = On<plat::Arrow>("Arrow" + std::to_string(i));
            ASSERT_TRUE(arrows[i]);
            arrows[i]->StickTo(drum, c + eng::Vec3{0.1f, y, -0.1f}, {0, 0, 1});
        }
        // Inactive items must be handled as well, and a search for active children only would miss
        // them. A mark is switched off through its holder, the object that is parented to the
        // drum, whereas an arrow is its own holder.
        marks[1]->holderObject().SetActive(false);
        arrows[1]->gameObject().SetActive(false);
        Step();
    }

    eng::Ref<plat::BulletMark> marks[2];
    eng::Ref<plat::Arrow> arrows[2];
};

TEST_F(StuckItems, APlacedDrumPutsAwayItsMarksAndDropsItsArrowsThenGoes) {
    Build({kPool, Obj("Drum", {0, 1, 0}, Drum(10)), ArrowObj("Arrow0", {5, 5, 0}),
           ArrowObj("Arrow1", {6, 5, 0})});
    // Kept as a Ref because the drum is expected to be destroyed later in the test.
    eng::Ref<eng::GameObject> drum(Named("Drum"));
    Stick(*drum);
    eng::Transform& pool = plat::ObjectPool::Instance()->transform();

    drum->GetComponent<ExplosiveObject>()->ApplyDamage(10);
    // The drum has no delay, so it has already blasted, but its clip lasts at least 1.2 seconds.
    Wait(0.5);  // the explosion sound is still playing: all stays as it was, hidden
    ASSERT_TRUE(drum);
    EXPECT_EQ(arrows[0]->transform().parent(), &drum->transform);
    EXPECT_TRUE(arrows[0]->gameObject().GetComponent<eng::Rigidbody>()->isKinematic);
    EXPECT_NEAR(arrows[0]->transform().position().y, 1, 1e-3);
    // The arrow is hidden along with the drum it sticks in, though it has a renderer of its own.
    EXPECT_FALSE(arrows[0]->gameObject().GetComponent<eng::Renderer>()->enabled());

    // Brings the total to 2.5 seconds, past the longest sound of 1.6 seconds and the drum's
    // removal.
    Wait(2);
    EXPECT_FALSE(drum);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        ASSERT_TRUE(marks[i]);
        eng::GameObject& holder = marks[i]->holderObject();
        // The holder must have left the drum before the drum was destroyed, or it would have gone
        // with it. Both the holder and the mark inside it are switched off.
        EXPECT_EQ(holder.transform.parent(), &pool);
        EXPECT_FALSE(holder.activeSelf());
        EXPECT_FALSE(marks[i]->gameObject().activeSelf());

        ASSERT_TRUE(arrows[i]);
        eng::GameObject& arrow = arrows[i]->gameObject();
        EXPECT_EQ(arrow.transform.parent(), nullptr);
        // A dropped arrow is a solid, moving body again, and its "Usable" tag replaces the
        // "Untagged" it has while stuck.
        EXPECT_FALSE(arrow.GetComponent<eng::Rigidbody>()->isKinematic);
        EXPECT_FALSE(arrow.GetComponent<eng::BoxCollider>()->isTrigger);
        EXPECT_EQ(arrow.tag(), "Usable");
        EXPECT_TRUE(arrows[i]->falling);
        EXPECT_FALSE(arrows[i]->stuck);
        // The blast hid this renderer, so dropping the arrow has to show it again; otherwise the
        // arrow would lie there unseen.
        EXPECT_TRUE(arrow.GetComponent<eng::Renderer>()->enabled());
    }
    // The active arrow drops; the inactive one stays inactive where it was.
    EXPECT_LT(arrows[0]->transform().position().y, 0.9f);
    EXPECT_FALSE(arrows[1]->gameObject().activeSelf());
    // Stick placed the second arrow at 1 + 0.1 = 1.1. It is released like the first, but being
    // inactive it does not fall.
    EXPECT_NEAR(arrows[1]->transform().position().y, 1.1f, 1e-3);
}

TEST_F(StuckItems, WithoutAnObjectPoolTheMarksArePutAwayLoose) {
    // This scene has no pool, so the marks have no parent to move to. They must still be detached
    // from the drum, or they would be destroyed with it.
    Build(
        {Obj("Drum", {}, Drum(10)), ArrowObj("Arrow0", {5, 5, 0}), ArrowObj("Arrow1", {6, 5, 0})});
    eng::Ref<eng::GameObject> drum(Named("Drum"));
    Stick(*drum);
    drum->GetComponent<ExplosiveObject>()->ApplyDamage(10);
    Wait(2.5);
    EXPECT_FALSE(drum);
    for (auto& m : marks) {
        ASSERT_TRUE(m);
        EXPECT_EQ(m->holderObject().transform.parent(), nullptr);
        EXPECT_FALSE(m->holderObject().activeSelf());
    }
    EXPECT_TRUE(Traced(
        "log warning: ExplosiveObject on Drum: no object pool to keep its bullet marks; they are "
        "put away loose"));
    // A freed mark is the next one a shot uses.
    eng::GameObject* wall = world().CreateObject("Wall");
    // Being put away makes a mark available again: the new shot gets the very same object, and the
    // first mark put away is the first reused.
    EXPECT_EQ(plat::BulletMark::Leave({"Effects/BulletMark"}, *wall, {}, {0, 0, -1}),
              marks[0].get());
}

TEST_F(StuckItems, APooledDrumKeepsWhatIsStuckInIt) {
    Build({kPool, ArrowObj("Arrow0", {5, 5, 0}), ArrowObj("Arrow1", {6, 5, 0})});
    plat::ObjectPool* pool = plat::ObjectPool::Instance();
    // The drum comes from the pool instead of being placed, so after its blast it is switched off
    // and returned, and what sticks to it can stay.
    eng::Ref<eng::GameObject> drum(pool->Spawn(3, {0, 1, 0}, {}));
    ASSERT_TRUE(drum);
    Step();
    Stick(*drum);

    drum->GetComponent<ExplosiveObject>()->ApplyDamage(10);
    Wait(2.5);
    ASSERT_TRUE(drum);
    EXPECT_FALSE(drum->activeSelf());
    EXPECT_EQ(pool->available(3), 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        ASSERT_TRUE(marks[i]);
        // The items remain children of the drum, and the arrows stay kinematic triggers. Nothing
        // is released, in contrast to the placed drum.
        EXPECT_EQ(marks[i]->holderObject().transform.parent(), &drum->transform);
        ASSERT_TRUE(arrows[i]);
        eng::GameObject& arrow = arrows[i]->gameObject();
        EXPECT_EQ(arrow.transform.parent(), &drum->transform);
        EXPECT_TRUE(arrow.GetComponent<eng::Rigidbody>()->isKinematic);
        EXPECT_TRUE(arrow.GetComponent<eng::BoxCollider>()->isTrigger);
        EXPECT_EQ(arrow.tag(), "Untagged");
        EXPECT_TRUE(arrows[i]->stuck);
        EXPECT_FALSE(arrows[i]->falling);
    }
    // This reads the holder's own flag, which stays on even though the inactive drum above it
    // hides the mark. The second mark is left out because Stick switched it off.
    EXPECT_TRUE(marks[0]->holderObject().activeSelf());
}

using Arrows = testing_support::TestWorld;

TEST_F(Arrows, StickingHoldsTheArrowAndFallingOnlyMarksIt) {
    // Also without a rigid body or a box collider of its own.
    eng::GameObject* target = eng::World::Get().CreateObject("Target");
    eng::GameObject* o = eng::World::Get().CreateObject("Arrow");
    // The bare object has neither body nor collider, so StickTo and SetFalling must cope without
    // them.
    auto* arrow = o->AddComponent<plat::Arrow>();
    arrow->StickTo(*target, {1, 2, 3}, {1, 0, 0});
    EXPECT_EQ(o->transform.parent(), &target->transform);
    EXPECT_NEAR(o->transform.position().y, 2, 1e-4);
    EXPECT_NEAR(o->transform.forward().x, 1, 1e-4);
    EXPECT_TRUE(arrow->stuck);
    arrow->SetFalling();
    EXPECT_TRUE(arrow->falling);
    EXPECT_FALSE(arrow->stuck);
    // SetFalling changes only the two flags. Detaching the arrow is a separate step, so code that
    // drops an arrow must also clear its parent.
    EXPECT_EQ(o->transform.parent(), &target->transform);
}

}  // namespace
}  // namespace destructibles_test
