// The survival arena's ammunition crates: a player who walks up to a stocked crate has the guns
// they brought topped up; the crate then stands empty until it restocks, and a player whose guns
// are full leaves it stocked.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "platform/AmmoCrate.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"
#include "survival_world.h"

namespace survival_test {
namespace {

class AmmoCrateTest : public SurvivalWorld {
protected:
    eng::GameObject& Player() { return plat::PlayerBody::Find()->gameObject(); }
    void WalkUpTo(const eng::GameObject& o) {
        Player().transform.SetPosition(o.transform.position() + eng::Vec3{0, 0.05f, -0.9f});
        Step(3);
    }
    void StepAway() {
        Player().transform.SetPosition({0, 0.05f, -8});
        Step(3);
    }
};

TEST_F(AmmoCrateTest, AStockedCrateRefillsTheKitThenRestocks) {
    ChooseGuns(1, 1);
    StartSurvival();
    plat::Weapon* pistol = CarriedGun(1);
    ASSERT_NE(pistol, nullptr);
    const int reserve = pistol->ammo;
    eng::GameObject* crate = world().Find("AmmoCrate1");
    ASSERT_NE(crate, nullptr);
    auto* ammo = crate->GetComponent<plat::AmmoCrate>();
    ASSERT_TRUE(ammo && ammo->stock);
    StepAway();

    // Full guns: nothing to take, and the crate keeps its stock for later.
    WalkUpTo(*crate);
    EXPECT_TRUE(ammo->stocked());
    EXPECT_FALSE(Traced("log info: ammunition resupplied"));
    StepAway();

    pistol->ammo = 3;
    WalkUpTo(*crate);
    EXPECT_EQ(pistol->ammo, reserve);
    EXPECT_FALSE(ammo->stocked());
    EXPECT_FALSE(ammo->stock->activeSelf()) << "an empty crate shows no rounds";
    EXPECT_TRUE(Traced("log info: ammunition resupplied"));

    // Empty, it gives nothing however long the player stands there, until it restocks; a
    // player still standing at it then takes from it at once.
    pistol->ammo = 3;
    Wait(ammo->restockSeconds - 1);
    EXPECT_EQ(pistol->ammo, 3);
    Wait(1.1);
    EXPECT_EQ(pistol->ammo, reserve);
    EXPECT_FALSE(ammo->stocked());
    StepAway();
    Wait(ammo->restockSeconds);
    EXPECT_TRUE(ammo->stocked());
    EXPECT_TRUE(ammo->stock->activeSelf());
}

}  // namespace
}  // namespace survival_test
