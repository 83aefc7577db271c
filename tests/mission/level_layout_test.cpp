// The mission levels walked on their navigation mesh: from the player's spawn to every enemy,
// hostage, target and intel item, to the hostages' extraction point, and round every enemy's
// patrol. A level whose stair does not meet its floor, whose doorway is too narrow or whose
// cover closes a street fails here with the level and the object named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/navmesh.h"
#include "engine/physics.h"
#include "mission/mission_world.h"
#include "platform/EnemyAI.h"
#include "platform/IntelPickup.h"
#include "platform/LevelNavigation.h"

namespace mission_test {
namespace {

class LevelLayoutTest : public MissionWorld {
protected:
    // Where the walk from `from` towards `to` ends: the last corner of its path.
    static bool WalkEnd(const eng::NavMesh& nav, eng::Vec3 from, eng::Vec3 to, eng::Vec3& end) {
        std::vector<eng::Vec3> corners;
        if (!nav.FindPath(from, to, corners) || corners.empty()) return false;
        end = corners.back();
        return true;
    }

    static float Flat(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

    // Whether a walk from `from` reaches `to`: on its floor, within `reach` metres of it.
    static ::testing::AssertionResult Reaches(const eng::NavMesh& nav, eng::Vec3 from, eng::Vec3 to,
                                              float reach, const std::string& what) {
        eng::Vec3 end;
        if (!WalkEnd(nav, from, to, end))
            return ::testing::AssertionFailure() << what << ": no path at all";
        if (Flat(end, to) > reach || std::abs(end.y - to.y) > 0.8f)
            return ::testing::AssertionFailure()
                   << what << " at (" << to.x << " " << to.y << " " << to.z
                   << "): the walk ends at (" << end.x << " " << end.y << " " << end.z << ")";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(LevelLayoutTest, EveryObjectiveIsWalkedToFromTheSpawn) {
    store().SetInt("PrimaryWeaponIndex", 1);
    int elevated = 0;
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartMission(level, (level - 1) / 5 + 1);
        const eng::NavMesh* nav = plat::LevelNavigation::Get();
        ASSERT_NE(nav, nullptr);
        eng::GameObject* spawner = world().FindWithTag("PlayerSpawner");
        ASSERT_NE(spawner, nullptr);
        const eng::Vec3 spawn = spawner->transform.position();

        for (eng::GameObject* e : world().FindAllWithTag("Flesh")) {
            const eng::Vec3 p = e->transform.position();
            if (p.y > 1) ++elevated;
            EXPECT_TRUE(Reaches(*nav, spawn, p, 0.8f, e->name));
            // Round its patrol: every node is reached from the one before.
            auto* ai = e->GetComponent<plat::EnemyAI>();
            ASSERT_NE(ai, nullptr);
            eng::Vec3 at = p;
            for (auto& node : ai->waypoints) {
                ASSERT_TRUE(node) << e->name << " names a patrol node that is not there";
                const eng::Vec3 q = node->transform.position();
                EXPECT_TRUE(Reaches(*nav, at, q, 0.8f, e->name + " patrol " + node->name));
                at = q;
            }
        }
        for (eng::GameObject* h : world().FindAllWithTag("npcMove"))
            EXPECT_TRUE(Reaches(*nav, spawn, h->transform.position(), 0.8f, h->name));
        if (eng::GameObject* extraction = world().Find("Extraction")) {
            EXPECT_TRUE(Reaches(*nav, spawn, extraction->transform.position(), 1.0f, "Extraction"));
        }
        for (eng::GameObject* t : world().FindAllWithTag("Explodeable")) {
            // A target is solid: the walk ends at its side.
            auto* box = t->GetComponent<eng::BoxCollider>();
            ASSERT_NE(box, nullptr);
            const float half = std::hypot(box->size.x, box->size.z) / 2;
            EXPECT_TRUE(Reaches(*nav, spawn, t->transform.position(), half + 1.0f, t->name));
        }
        for (plat::IntelPickup* item : world().FindObjectsOfType<plat::IntelPickup>()) {
            const eng::Vec3 p = item->transform().position() - eng::Vec3{0, 0.4f, 0};
            EXPECT_TRUE(Reaches(*nav, spawn, p, 1.0f, item->gameObject().name));
        }
    }
    EXPECT_GT(elevated, 10) << "enemies posted on upper floors and roofs, reached by stairs";
}

// Every hostage, once freed, finds its way out of the room it was held in to the extraction
// point beside the spawn.
TEST_F(LevelLayoutTest, EveryFreedHostageReachesTheExtraction) {
    store().SetInt("PrimaryWeaponIndex", 1);
    int hostages = 0;
    for (int level = 1; level <= 20; ++level) {
        StartMission(level, (level - 1) / 5 + 1);
        eng::GameObject* extraction = world().Find("Extraction");
        std::vector<eng::GameObject*> held = world().FindAllWithTag("npcMove");
        if (held.empty()) continue;
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_NE(extraction, nullptr);
        for (plat::EnemyAI* e : plat::EnemyAI::Living())
            e->SetEnabled(false);
        std::vector<eng::Ref<eng::GameObject>> refs(held.begin(), held.end());
        for (size_t i = 0; i < refs.size(); ++i)
            Console("hostage-rescue");
        Wait(45);
        const eng::Vec3 goal = extraction->transform.position();
        for (auto& h : refs) {
            ASSERT_TRUE(h);
            ++hostages;
            EXPECT_LT(Flat(h->transform.position(), goal), 1.5f)
                << h->name << " stopped at (" << h->transform.position().x << " "
                << h->transform.position().z << ")";
        }
    }
    EXPECT_GT(hostages, 0);
}

// Every enemy walks its whole patrol, in its rooms, up and down its stairs and through its
// doorways, without sticking anywhere: with nobody to fight, each one reaches every node of its
// route within a minute and a half.
TEST_F(LevelLayoutTest, EveryEnemyWalksItsWholePatrol) {
    store().SetInt("PrimaryWeaponIndex", 1);
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartMission(level, (level - 1) / 5 + 1);
        world().FindWithTag("Player")->SetActive(false);  // nobody to see or chase
        struct Walker {
            eng::Ref<eng::GameObject> enemy;
            std::vector<eng::Vec3> nodes;
            std::vector<bool> reached;
        };
        std::vector<Walker> walkers;
        for (plat::EnemyAI* e : plat::EnemyAI::Living()) {
            Walker w{eng::Ref<eng::GameObject>(&e->gameObject()), {}, {}};
            for (auto& node : e->waypoints)
                if (node) w.nodes.push_back(node->transform.position());
            w.reached.assign(w.nodes.size(), false);
            walkers.push_back(std::move(w));
        }
        for (int frame = 0; frame < 90 * kFps; ++frame) {
            Step();
            for (Walker& w : walkers)
                for (size_t k = 0; k < w.nodes.size(); ++k)
                    if (w.enemy && Flat(w.enemy->transform.position(), w.nodes[k]) < 0.8f &&
                        std::abs(w.enemy->transform.position().y - w.nodes[k].y) < 0.8f)
                        w.reached[k] = true;
        }
        for (const Walker& w : walkers)
            for (size_t k = 0; k < w.nodes.size(); ++k)
                EXPECT_TRUE(w.reached[k])
                    << (w.enemy ? w.enemy->name : "?") << " never reached node " << k + 1 << " at ("
                    << w.nodes[k].x << " " << w.nodes[k].y << " " << w.nodes[k].z << ")";
    }
}

}  // namespace
}  // namespace mission_test
