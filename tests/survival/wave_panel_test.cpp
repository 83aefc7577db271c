// The survival run in the HUD's objective panel: the wave and the enemies left in it, the
// count-down between waves with the next wave's size, and a message when the guns are refilled.
#include <gtest/gtest.h>

#include <string>

#include "engine/world.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"
#include "survival_world.h"

namespace survival_test {
namespace {

class WavePanelTest : public SurvivalWorld {
protected:
    std::string Row(const char* name) {
        eng::GameObject* row = world().FindIncludingInactive(name);
        if (!row || !row->activeInHierarchy()) return "(hidden)";
        auto printed = Console(std::string("print text ") + name);
        const std::string prefix = std::string("text ") + name + " = \"";
        if (printed.size() != 1 || printed[0].rfind(prefix, 0) != 0) return "?";
        return printed[0].substr(prefix.size(), printed[0].size() - prefix.size() - 1);
    }
};

TEST_F(WavePanelTest, ShowsTheWaveItsEnemiesAndTheCountDownToTheNext) {
    StartSurvival();
    struct Moment {
        double wait;       // seconds from the moment before
        int deaths;        // enemies killed then
        const char* wave;  // the two rows
        const char* enemies;
    } moments[] = {
        {0.1, 0, "Wave 1 in 5 s", "Next: 3 enemies"},  {4.0, 0, "Wave 1 in 1 s", "Next: 3 enemies"},
        {1.0, 0, "Wave 1", "Enemies left: 3"},         {1.0, 2, "Wave 1", "Enemies left: 1"},
        {0.1, 1, "Wave 2 in 12 s", "Next: 4 enemies"}, {6.0, 0, "Wave 2 in 6 s", "Next: 4 enemies"},
        {6.1, 0, "Wave 2", "Enemies left: 4"},
    };
    for (const Moment& m : moments) {
        Wait(m.wait);
        if (m.deaths) {
            Console("enemy-death " + std::to_string(m.deaths));
            Step();
        }
        SCOPED_TRACE(m.wave);
        EXPECT_EQ(Row("ObjectiveWave"), m.wave);
        EXPECT_EQ(Row("ObjectiveEnemies"), m.enemies);
    }
    for (const char* row : {"ObjectiveTargets", "ObjectiveHostages", "ObjectiveIntel"})
        EXPECT_EQ(Row(row), "(hidden)") << row;
    // The heading stands above the count.
    auto y = [&](const char* row) {
        return world().Find(row)->GetComponent<eng::RectTransform>()->ScreenCentre().y;
    };
    EXPECT_GT(y("ObjectiveWave"), y("ObjectiveEnemies"));
}

// The arena's crates are pointed out as the run starts; guns refilled at a wave's end or at a
// crate are said on the message line; a wave end with full guns refills nothing and says nothing.
TEST_F(WavePanelTest, SaysWhenTheGunsAreRefilled) {
    StartSurvival();
    Step();
    EXPECT_EQ(Row("ObjectiveMessage"), "Ammo crates by the start refill your guns");
    Wait(5.1);
    Console("enemy-death 3");
    Step();
    EXPECT_FALSE(Traced("log info: message: Ammunition resupplied"));

    plat::Weapon* pistol = plat::WeaponSet::Find()->WeaponAt(1);
    ASSERT_NE(pistol, nullptr);
    Wait(12.1);
    pistol->ammo = 0;
    ClearTrace();
    Console("enemy-death 4");
    Step();
    EXPECT_TRUE(Traced("log info: message: Ammunition resupplied"));
    EXPECT_EQ(Row("ObjectiveMessage"), "Ammunition resupplied");

    pistol->ammo = 0;
    ClearTrace();
    eng::GameObject* crate = world().Find("AmmoCrate1");
    ASSERT_NE(crate, nullptr);
    plat::PlayerBody::Find()->transform().SetPosition(crate->transform.position() +
                                                      eng::Vec3{0, 0.05f, -0.9f});
    Step(3);
    EXPECT_GT(pistol->ammo, 0);
    EXPECT_TRUE(Traced("log info: message: Ammunition resupplied"));
}

}  // namespace
}  // namespace survival_test
