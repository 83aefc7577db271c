// Bullet marks: what a shot of the player's weapon leaves on what it struck, and the cap on them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render.h"
#include "platform/BulletMark.h"
#include "platform/WeaponSet.h"
#include "platform_world.h"

namespace platform_test {
namespace {

// The camera at z 0 looks along +z at the wall's centre, whose near face stands at z 9.5, while
// the crate at x 20 is well off that line and is only marked by direct calls. A fireInterval of 0
// leaves no wait between shots, and the rifle is carried and loaded, so a single Fire can shoot.
constexpr const char* kMarkScene = R"({"objects": [
    {"name": "FPS Weapons", "components": [{"type": "WeaponSet", "weaponOrder": [null,
        "@FPS Weapons/Rifle"]}],
     "children": [{"name": "Rifle", "components": [{"type": "Weapon", "carried": true,
                                                    "ammo": 100, "fireInterval": 0}]}]},
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1, 0]}},
    {"name": "Wall", "transform": {"position": [0, 1, 10]},
     "components": [{"type": "BoxCollider"}, {"type": "Renderer"}]},
    {"name": "Crate", "transform": {"position": [20, 0, 0]},
     "components": [{"type": "BoxCollider"}]}]})";

class BulletMarks : public PlatformWorld {
protected:
    // The step runs a frame before any test looks at the scene. A failed assertion here keeps the
    // test body from running, so tests may use wall and crate without checking them.
    void SetUp() override {
        PlatformWorld::SetUp();
        BuildScene(kMarkScene);
        Step();
        wall = world().Find("Wall");
        crate = world().Find("Crate");
        ASSERT_NE(wall, nullptr);
        ASSERT_NE(crate, nullptr);
    }
    // Places a mark without firing. The fixed normal points along -z, which suits the near faces
    // of both the wall and the crate.
    plat::BulletMark* Mark(eng::GameObject& on, eng::Vec3 point) {
        return plat::BulletMark::Leave({"Effects/BulletMark"}, on, point, {0, 0, -1});
    }
    eng::GameObject* wall = nullptr;
    eng::GameObject* crate = nullptr;
};

TEST_F(BulletMarks, AShotLeavesADarkMarkOnWhatItStruckFacingTheSurface) {
    ASSERT_TRUE(plat::WeaponSet::Find()->Fire());
    auto marks = wall->GetComponentsInChildren<plat::BulletMark>(true);
    ASSERT_EQ(marks.size(), 1u);
    eng::GameObject& holder = marks[0]->holderObject();
    // The mark sits on the very object it moves, so reparenting or hiding the holder takes the
    // component along.
    EXPECT_EQ(&holder, &marks[0]->gameObject());
    EXPECT_EQ(holder.transform.parent(), &wall->transform);
    // At the hit point on the near face, just in front of it, facing back along the shot.
    eng::Vec3 p = holder.transform.position();
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 1, 1e-3);
    EXPECT_NEAR(p.z, 9.5f, 0.01f);
    // The tolerance above would also accept a mark inside the wall; this demands the side towards
    // the camera, so that the surface can't cover it.
    EXPECT_LT(p.z, 9.5f);
    eng::Vec3 f = holder.transform.forward();
    EXPECT_NEAR(f.z, -1, 1e-3);
    auto* r = holder.GetComponent<eng::Renderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->enabled());
    // All three channels together stay under 0.5, an average below 0.17, which is dark in any hue.
    EXPECT_LT(r->color.r + r->color.g + r->color.b, 0.5f);
    EXPECT_LT(r->size.z, 0.01f);

    // It goes where the wall goes.
    wall->transform.Translate({5, 0, 0});
    EXPECT_NEAR(holder.transform.position().x, 5, 1e-3);
    EXPECT_TRUE(holder.activeInHierarchy());
}

TEST_F(BulletMarks, TheConsolesHitLeavesAMarkToo) {
    // The wall becomes a breakable target only for this test, and the step lets the new component
    // start before the command hits it.
    wall->SetTag("Explodeable");
    ASSERT_NE(wall->AddComponentByName("BreakableObject"), nullptr);
    Step();
    EXPECT_TRUE(Console("target-hit 1").empty());
    auto marks = wall->GetComponentsInChildren<plat::BulletMark>(true);
    ASSERT_EQ(marks.size(), 1u);
    // No surface is known: the mark faces back towards the camera, at the target's pivot.
    EXPECT_NEAR(marks[0]->holderObject().transform.forward().z, -1, 1e-3);
}

TEST_F(BulletMarks, PastTheCapTheOldestMarkMovesToTheNewHit) {
    std::vector<plat::BulletMark*> placed;
    // Fills the cap exactly, each mark 0.01 further along x, so that placed[0] is the oldest.
    for (int i = 0; i < plat::BulletMark::kMaxMarks; ++i)
        placed.push_back(Mark(*wall, {0.01f * static_cast<float>(i), 1, 9.5f}));
    EXPECT_EQ(plat::BulletMark::count(), plat::BulletMark::kMaxMarks);
    plat::BulletMark* next = Mark(*crate, {20, 0, -0.5f});
    // A second hit past the cap shows that a moved mark counts as the newest: were placed[0] still
    // the oldest, it would be moved again instead of placed[1].
    plat::BulletMark* after = Mark(*crate, {20, 0.1f, -0.5f});
    EXPECT_EQ(next, placed[0]);
    EXPECT_EQ(after, placed[1]);
    EXPECT_EQ(plat::BulletMark::count(), plat::BulletMark::kMaxMarks);
    EXPECT_EQ(next->holderObject().transform.parent(), &crate->transform);
    EXPECT_NEAR(next->holderObject().transform.position().x, 20, 1e-3);
    // Both moved marks left the wall's children, hence two fewer than the cap.
    EXPECT_EQ(wall->GetComponentsInChildren<plat::BulletMark>(true).size(),
              static_cast<size_t>(plat::BulletMark::kMaxMarks - 2));
}

TEST_F(BulletMarks, APutAwayMarkIsReusedFirstAndShowsAgain) {
    plat::BulletMark* first = Mark(*wall, {0, 1, 9.5f});
    plat::BulletMark* second = Mark(*wall, {0, 1.2f, 9.5f});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    // Put away the way a destroyed explosive does: loose, hidden and inactive.
    second->holderObject().transform.SetParent(nullptr, true);
    second->holderObject().GetComponent<eng::Renderer>()->SetEnabled(false);
    second->holderObject().SetActive(false);

    plat::BulletMark* again = Mark(*crate, {20, 0, -0.5f});
    // The first mark is older and still in use, so getting the second back shows that a put-away
    // mark is preferred to both the oldest one and a new one.
    EXPECT_EQ(again, second);
    EXPECT_EQ(plat::BulletMark::count(), 2);
    // Reuse has to undo each of the three changes made above: inactive, renderer off and no
    // parent.
    EXPECT_TRUE(again->holderObject().activeInHierarchy());
    EXPECT_TRUE(again->holderObject().GetComponent<eng::Renderer>()->enabled());
    EXPECT_EQ(again->holderObject().transform.parent(), &crate->transform);
}

TEST_F(BulletMarks, MarksOfADestroyedObjectNoLongerCount) {
    Mark(*crate, {20, 0, -0.5f});
    Mark(*wall, {0, 1, 9.5f});
    world().Destroy(crate);
    // Destruction takes effect with the step, and the mark goes with the crate as its child, which
    // leaves the one on the wall.
    Step();
    EXPECT_EQ(plat::BulletMark::count(), 1);
}

}  // namespace
}  // namespace platform_test
