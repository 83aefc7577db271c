#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "mission_world.h"
#include "platform/EnemyAI.h"
#include "platform/Hostage.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"

namespace mission_test {
namespace {

class MissionPlayTest : public MissionWorld {};

// The lowest body of the scene: the player, the enemies, the hostages and every solid rigid
// body (thrown grenades, wreck and shrapnel of blasts).
std::pair<float, std::string> LowestBody(eng::World& w) {
    std::pair<float, std::string> low{1e9f, ""};
    auto check = [&](const eng::GameObject& o) {
        const float y = o.transform.position().y;
        if (y < low.first) low = {y, o.name};
    };
    for (auto* c : w.FindObjectsOfType<plat::PlayerBody>())
        check(c->gameObject());
    for (auto* c : w.FindObjectsOfType<plat::EnemyAI>())
        check(c->gameObject());
    for (auto* c : w.FindObjectsOfType<plat::Hostage>())
        check(c->gameObject());
    for (auto* c : w.FindObjectsOfType<eng::Rigidbody>())
        if (auto* collider = c->gameObject().GetComponent<eng::Collider>();
            collider && collider->enabled())
            check(c->gameObject());
    return low;
}

// Every level is played for a few seconds: the enemies patrol, see, chase and shoot, a grenade
// is thrown, an enemy falls and leaves its gun, the targets blow up. No body ever sinks below
// the floor, whose top is at height 0.
TEST_F(MissionPlayTest, NoBodyFallsThroughTheFloorOfAnyLevel) {
    store().SetInt("PrimaryWeaponIndex", 1);
    store().SetInt("TotalGranades", 1);
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartMission(level, (level - 1) / 5 + 1);
        Console("grenade-throw\nenemy-death\ntarget-hit 100000 all");
        float lowest = 1e9f;
        std::string who;
        for (int frame = 0; frame < 4 * kFps; ++frame) {
            Step();
            auto [y, name] = LowestBody(world());
            if (y < lowest) lowest = y, who = name;
        }
        // Pivots sit at the feet or the middle of a body; a small box resting on an edge dips a
        // few centimetres at most.
        EXPECT_GT(lowest, -0.1f) << who;
    }
}

// The spawn stands out of the enemies' sight: in the first seconds of a level no enemy sees
// the player standing there, and no shot lands.
TEST_F(MissionPlayTest, NoEnemySeesTheSpawnAtTheStart) {
    store().SetInt("PrimaryWeaponIndex", 1);
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartMission(level, (level - 1) / 5 + 1);
        plat::PlayerBody* body = plat::PlayerBody::Find();
        ASSERT_NE(body, nullptr);
        for (int frame = 0; frame < 3 * kFps; ++frame) {
            Step();
            for (plat::EnemyAI* enemy : plat::EnemyAI::Living())
                ASSERT_FALSE(enemy->CanSee(*body))
                    << enemy->gameObject().name << " at frame " << frame;
        }
        EXPECT_EQ(body->hitPoints, body->maxHitPoints);
    }
}

// Once an enemy has died and its frame has ended, nothing of it remains: the controller's list
// reads none in its place, the tag no longer counts it, and neither a sphere query nor a ray
// finds its colliders.
TEST_F(MissionPlayTest, ADeadEnemyLeavesNoLiveReferenceBehind) {
    StartMission(6, 2);
    std::vector<plat::EnemyAI*> living = plat::EnemyAI::Living();
    ASSERT_EQ(living.size(), 5u);
    eng::Ref<eng::GameObject> enemy(&living[0]->gameObject());
    const eng::Vec3 at = enemy->transform.position();
    EXPECT_EQ(Console("print field GameManager.agents"),
              (std::vector<std::string>{"field GameManager.agents = [Enemy1 Enemy2 Enemy3 Enemy4 "
                                        "Enemy5]"}));
    const float corpseTime = living[0]->corpseTime;
    Console("enemy-death");
    Wait(corpseTime + 0.1);
    EXPECT_FALSE(enemy);
    EXPECT_EQ(
        Console("print field GameManager.agents\nprint tag Flesh"),
        (std::vector<std::string>{"field GameManager.agents = [none Enemy2 Enemy3 Enemy4 Enemy5]",
                                  "tag Flesh count=4 active=4"}));
    for (eng::Collider* c : eng::Physics::OverlapSphere(at + eng::Vec3{0, 1, 0}, 1.0f))
        EXPECT_EQ(c->gameObject().GetComponentInParent<plat::EnemyAI>(), nullptr)
            << c->gameObject().name;
    eng::RaycastHit hit;
    const eng::Vec3 head = at + eng::Vec3{0, 1.68f, 0};
    if (eng::Physics::Raycast(head - eng::Vec3{3, 0, 0}, {1, 0, 0}, hit, 6)) {
        EXPECT_EQ(hit.collider->gameObject().GetComponentInParent<plat::EnemyAI>(), nullptr);
    }
    EXPECT_EQ(plat::EnemyAI::Living().size(), 4u);
}

// A destroyed target goes, and so do the remains of its blast once they have fallen: the player
// walks and shoots across the place where it stood.
TEST_F(MissionPlayTest, APlayerWalksAndShootsThroughWhereATargetStood) {
    store().SetInt("PrimaryWeaponIndex", 1);
    StartMission(13, 3);
    for (plat::EnemyAI* e : plat::EnemyAI::Living())
        e->SetEnabled(false);
    std::vector<eng::GameObject*> targets = eng::FindAllWithTag("Explodeable");
    ASSERT_FALSE(targets.empty());
    plat::PlayerBody* body = plat::PlayerBody::Find();
    ASSERT_NE(body, nullptr);
    eng::Ref<eng::GameObject> player(&body->gameObject());
    const eng::Vec3 at = targets[0]->transform.position();
    const eng::Vec3 chest{0, 1, 0};

    // An approach from which the target itself is the first thing in the way, and whose far
    // side is open ground.
    eng::Vec3 dir;
    bool found = false;
    for (int k = 0; k < 16 && !found; ++k) {
        const float a = k * 0.3927f;
        dir = {std::cos(a), 0, std::sin(a)};
        eng::RaycastHit in, out;
        found = eng::Physics::Raycast(at + chest - dir * 6, dir, in, 6) &&
                in.collider->gameObject().GetComponentInParent<plat::PlayerBody>() == nullptr &&
                &in.collider->gameObject() == targets[0] &&
                !eng::Physics::Raycast(at + chest + dir * 1.6f, dir, out, 4);
    }
    ASSERT_TRUE(found) << "no open approach to " << targets[0]->name;
    const eng::Vec3 start = at - dir * 6;
    player->transform.SetPosition({start.x, 0.05f, start.z});
    player->transform.SetRotation(eng::Quat::LookRotation(dir));

    Console("target-hit 100000 all");
    Wait(7);  // the blast, and the shrapnel's six seconds on the ground
    EXPECT_TRUE(eng::FindAllWithTag("Explodeable").empty());
    // Nothing solid is left where it stood: no collider, no invisible box, no piece in the air.
    for (eng::Collider* c : eng::Physics::OverlapSphere(at + eng::Vec3{0, 1.2f, 0}, 1.1f))
        EXPECT_TRUE(c->isTrigger || c->gameObject().GetComponentInParent<plat::PlayerBody>())
            << c->gameObject().name;
    for (auto* rb : world().FindObjectsOfType<eng::Rigidbody>()) {
        auto* c = rb->gameObject().GetComponent<eng::Collider>();
        if (c && c->enabled() && !c->isTrigger) {
            EXPECT_LT(rb->velocity().Length(), 0.5f) << rb->gameObject().name << " still flying";
        }
    }
    // A shot along the approach passes the place.
    eng::RaycastHit hit;
    const bool struck = eng::Physics::Raycast(start + chest + dir * 0.6f, dir, hit, 7.5f);
    EXPECT_FALSE(struck) << (struck ? hit.collider->gameObject().name : "");
    plat::WeaponSet* weapons = body->weaponSet();
    ASSERT_NE(weapons, nullptr);
    EXPECT_TRUE(weapons->Fire());
    // And the player walks across it.
    eng::Input::SetAxis("Vertical", 1);
    Wait(3);
    eng::Input::SetAxis("Vertical", 0);
    EXPECT_GT(eng::Dot(player->transform.position() - at, dir), 1.0f);
}

}  // namespace
}  // namespace mission_test
