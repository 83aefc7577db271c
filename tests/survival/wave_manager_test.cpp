// The wave sequencer: when waves start and how large they are, what a wave's end pays and shows,
// the cover panel between waves, and the repeated ends of deaths reported at a count of 0.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/world.h"
#include "platform/EnemyAI.h"
#include "platform/WeaponSet.h"
#include "survival_world.h"

namespace survival_test {
namespace {

class WaveManagerTest : public SurvivalWorld {
protected:
    bool CoverShown() {
        eng::GameObject* cover = world().FindIncludingInactive("FakeLoading");
        return cover && cover->activeInHierarchy();
    }
    // The HUD's message, when its panel shows.
    std::string Message() {
        eng::GameObject* panel = world().FindIncludingInactive("DialogPanel");
        if (!panel || !panel->activeInHierarchy()) return "";
        auto printed = Console("print text DialogPanel");
        const std::string prefix = "text DialogPanel = \"";
        if (printed.size() != 1 || printed[0].rfind(prefix, 0) != 0) return "?";
        return printed[0].substr(prefix.size(), printed[0].size() - prefix.size() - 1);
    }
    // Enemies not belonging to a wave, as a designer might place them in the scene.
    void PlaceEnemies(int n) {
        for (int i = 0; i < n; ++i)
            world().Instantiate(eng::TemplateRef{"Survival/Enemy"}, {0, 0, 20}, {});
        Step();
    }
};

TEST_F(WaveManagerTest, WavesStartGrowAndPayOnTheirTimeline) {
    store().SetInt("TotalCash", 1000);
    StartSurvival();
    ASSERT_NE(waves(), nullptr);
    EXPECT_EQ(Constants::sceneToLoad, 2);
    EXPECT_FALSE(CoverShown()) << "the cover is hidden when the sequencer is created";
    EXPECT_EQ(waves()->SpawnerNodes.size(), 10u);

    Wait(4.95);
    EXPECT_EQ(Enemies(), 0);
    EXPECT_EQ(waves()->wave(), 0);
    EXPECT_EQ(waves()->enemiesLeft(), 3);
    Wait(0.1);
    EXPECT_TRUE(Traced("sound: wavestarted"));
    EXPECT_EQ(waves()->wave(), 1);
    EXPECT_EQ(Enemies(), 3);
    EXPECT_EQ(Message(), "Wave Number 1");
    // Every enemy stands on a spawner marker, turned as the sequencer is.
    for (eng::GameObject* e : world().FindAllWithTag("Flesh")) {
        bool onMarker = false;
        for (auto& node : waves()->SpawnerNodes)
            onMarker |= eng::Distance(node->transform.position(), e->transform.position()) < 0.5f;
        EXPECT_TRUE(onMarker) << e->name;
    }

    Console("enemy-death 2");
    EXPECT_EQ(Cash(), 1000);
    EXPECT_FALSE(Traced("sound: waveended"));
    Console("enemy-death");
    EXPECT_EQ(Cash(), 1600);
    EXPECT_TRUE(Traced("sound: waveended"));
    EXPECT_EQ(Message(), "Wave 1 Ended");
    EXPECT_EQ(waves()->nextWaveSize(), 4);

    // The cover from 3 to 5.5 seconds after the end, with the interstitial.
    ClearTrace();
    Wait(2.95);
    EXPECT_FALSE(CoverShown());
    Wait(0.1);
    EXPECT_TRUE(CoverShown());
    EXPECT_TRUE(Traced("log info: Show interstitial called"));
    Wait(2.4);
    EXPECT_TRUE(CoverShown());
    Wait(0.1);
    EXPECT_FALSE(CoverShown());

    // Wave 2 twelve seconds after the end, one enemy larger; it pays 700.
    Wait(6.4);
    EXPECT_EQ(waves()->wave(), 1);
    EXPECT_FALSE(Traced("sound: wavestarted"));
    Wait(0.1);
    EXPECT_EQ(waves()->wave(), 2);
    EXPECT_EQ(Enemies(), 4);
    EXPECT_EQ(Message(), "Wave Number 2");
    Wait(2.1);
    EXPECT_EQ(Message(), "") << "the message shows for 2 seconds";
    Console("enemy-death all");
    EXPECT_EQ(Cash(), 2300);
    EXPECT_EQ(waves()->nextWaveSize(), 5);
}

// Deaths before the first wave count down its starting size of 3. One or two leave no trace:
// the first wave's start sets the count again. A third ends "wave 0": it pays 500, makes every
// later wave one larger and schedules an extra wave start.
TEST_F(WaveManagerTest, DeathsBeforeTheFirstWaveCountDownItsStartingSize) {
    struct Case {
        int deaths, paid, firstWave, wavesAt12s;
    };
    for (const Case c : {Case{1, 0, 3, 1}, Case{2, 0, 3, 1}, Case{3, 500, 4, 2}}) {
        SCOPED_TRACE(std::to_string(c.deaths) + " deaths");
        store().SetInt("TotalCash", 0);
        StartSurvival();
        PlaceEnemies(c.deaths);
        Console("enemy-death all");
        EXPECT_EQ(Cash(), c.paid);
        Wait(5);
        EXPECT_EQ(waves()->wave(), 1);
        EXPECT_EQ(Enemies(), c.firstWave);
        Wait(7.1);
        EXPECT_EQ(waves()->wave(), c.wavesAt12s);
        EXPECT_EQ(Enemies(), c.firstWave * c.wavesAt12s);
    }
}

// A death reported when the count is already 0 ends the wave again: it pays once more, grows
// the next wave once more, runs another cover and schedules another start; the two starts then
// bring two waves, each with its own number.
TEST_F(WaveManagerTest, ADeathAtACountOfZeroEndsTheWaveAgain) {
    store().SetInt("TotalCash", 0);
    StartSurvival();
    Wait(5.05);
    Console("enemy-death all");
    EXPECT_EQ(Cash(), 600);
    Wait(1);
    PlaceEnemies(1);
    Console("enemy-death");
    EXPECT_EQ(Cash(), 1200);
    EXPECT_EQ(CountTraced("sound: waveended"), 2);
    EXPECT_EQ(waves()->enemiesLeft(), -1);
    EXPECT_EQ(waves()->nextWaveSize(), 5);

    Wait(11);  // 12 s after the first end
    EXPECT_EQ(waves()->wave(), 2);
    EXPECT_EQ(Enemies(), 5);
    Wait(1.1);  // 12 s after the second
    EXPECT_EQ(waves()->wave(), 3);
    EXPECT_EQ(Enemies(), 10);
    EXPECT_EQ(CountTraced("log info: Show interstitial called"), 2);
}

TEST_F(WaveManagerTest, PlayStoppedBetweenWavesDelaysTheNextByAsLong) {
    StartSurvival();
    Wait(5.05);
    Console("enemy-death all");
    Wait(4);
    eng::Time::SetTimeScale(0);
    Wait(20);
    EXPECT_EQ(waves()->wave(), 1);
    eng::Time::SetTimeScale(1);
    Wait(7.9);
    EXPECT_EQ(waves()->wave(), 1);
    Wait(0.2);
    EXPECT_EQ(waves()->wave(), 2);
}

// The last payments of a very long run: the balance stops at the largest value.
TEST_F(WaveManagerTest, AWaveEndNearTheLargestBalanceStopsThere) {
    const int max = std::numeric_limits<int32_t>::max();
    store().SetInt("TotalCash", max - 100);
    StartSurvival();
    Wait(5.05);
    Console("enemy-death all");
    EXPECT_EQ(Cash(), max);
    Wait(12.1);
    Console("enemy-death all");
    EXPECT_EQ(Cash(), max);
}

// Without spawner markers a wave is announced and never ends; without an enemy template the
// same, with the reason in the log.
TEST_F(WaveManagerTest, AWaveWithNowhereToSpawnIsAnnouncedAndNeverEnds) {
    struct Case {
        const char* scene;
        const char* reason;
    };
    for (const Case c : {Case{R"({"objects": [{"name": "W", "components": [
            {"type": "MyWaveManager", "EnemyTemplate": "Survival/Enemy"}]}]})",
                              "log warning: no enemy spawner: the waves bring no enemies"},
                         Case{R"({"objects": [{"name": "S", "tag": "EnemySpawner"},
            {"name": "W", "components": [{"type": "MyWaveManager"}]}]})",
                              "log error: no enemy template: wave 1 is empty"}}) {
        SCOPED_TRACE(c.reason);
        StartSurvival();
        world().Destroy(world().Find("WaveManager"));
        world().Destroy(world().Find("Spawners"));
        Step();
        ClearTrace();
        BuildScene(c.scene);
        Step();
        Wait(5.05);
        EXPECT_TRUE(Traced("sound: wavestarted"));
        EXPECT_TRUE(Traced(c.reason));
        EXPECT_EQ(Enemies(), 0);
        EXPECT_EQ(waves()->enemiesLeft(), 3);
        Wait(30);
        EXPECT_FALSE(Traced("sound: waveended"));
        EXPECT_EQ(waves()->wave(), 1);
    }
}

// Later waves are stronger as well as larger: more hit points, a surer aim and harder shots.
// At each wave's end the guns the player brought are topped up to the rounds they start with;
// a gun taken up in play is not.
TEST_F(WaveManagerTest, LaterWavesHitHarderAndAWaveEndRefillsTheGuns) {
    store().SetInt("PlayerLock2", 1);  // the SMG, bought
    ChooseGuns(3, 1);
    StartSurvival();
    plat::Weapon* smg = CarriedGun(3);
    plat::Weapon* pistol = CarriedGun(1);
    ASSERT_TRUE(smg && pistol);
    const int smgReserve = smg->ammo, pistolReserve = pistol->ammo;
    // A rifle a fallen enemy left, taken up: the refill is for the kit the player brought.
    plat::WeaponPickup* rifle = world()
                                    .Instantiate({"Survival/RifleItem"}, {40, 0, 40}, {})
                                    ->GetComponent<plat::WeaponPickup>();
    ASSERT_TRUE(rifle && rifle->PickUp());
    plat::Weapon* picked = plat::WeaponSet::Find()->WeaponAt(rifle->weaponNumber);
    ASSERT_TRUE(picked && picked->carried);
    const int pickedRounds = picked->ammo;
    struct Strength {
        float hitPoints, hitChance, shotDamage;
    };
    std::vector<Strength> waveStrength;
    for (int wave = 1; wave <= 4; ++wave) {
        Wait(wave == 1 ? 5.05 : 12.05);
        ASSERT_EQ(waves()->wave(), wave);
        auto enemies = plat::EnemyAI::Living();
        ASSERT_FALSE(enemies.empty());
        waveStrength.push_back(
            {enemies[0]->hitPoints, enemies[0]->hitChance, enemies[0]->shotDamage});
        for (plat::EnemyAI* e : enemies)
            EXPECT_FLOAT_EQ(e->hitPoints, waveStrength.back().hitPoints) << "one strength a wave";
        // Rounds spent in the fight, then the wave's last enemy falls.
        smg->ammo = 5;
        pistol->ammo = pistolReserve + 7;  // more than it starts with: kept
        Console("enemy-death all");
        EXPECT_EQ(smg->ammo, smgReserve);
        EXPECT_EQ(pistol->ammo, pistolReserve + 7);
        EXPECT_EQ(picked->ammo, pickedRounds);
        EXPECT_TRUE(Traced("log info: ammunition resupplied"));
        ClearTrace();
    }
    for (size_t k = 1; k < waveStrength.size(); ++k) {
        EXPECT_GT(waveStrength[k].hitPoints, waveStrength[k - 1].hitPoints) << "wave " << k + 1;
        EXPECT_GT(waveStrength[k].hitChance, waveStrength[k - 1].hitChance) << "wave " << k + 1;
        EXPECT_GT(waveStrength[k].shotDamage, waveStrength[k - 1].shotDamage) << "wave " << k + 1;
    }
}

}  // namespace
}  // namespace survival_test
