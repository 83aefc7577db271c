/*
 * Plays missions through the real scene and checks the level counts, the objective flags, the
 * player's weapons and the clear and fail sequences that end a level. A test stores progress
 * values, starts a level in a chosen chapter, then sends console reports such as enemy-death or
 * hostage-rescue and reads the outcome from Constants, the trace and the objects in the world.
 * Stored values and icon names have to be set before the mission starts, because arming happens
 * during the start. Constants is shared static state, so tests plant stale values there to prove
 * that a start overwrites them or leaves them alone. Sequence timing is counted in frames, with 60
 * steps to a second.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/progress_store.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "frontend/MissionsPanelScript.h"
#include "mission/GameManager.h"
#include "mission_world.h"
#include "platform/IntelPickup.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"
#include "platform/WeaponTable.h"
#include "state/AudioManager.h"
#include "state/Constants.h"
#include "state/Names.h"

namespace mission_test {
namespace {

// The four objective flags as one value, so a single comparison covers them and a mismatch prints
// them together. The cases below fill it by position, so the member order is part of their
// meaning: enemies, targets, pickups, hostages.
struct Flags {
    bool enemies, targets, pickups, hostages;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// The order here has to match the members of Flags. All four are bool, so a swap would compile and
// compare the wrong objectives.
Flags CurrentFlags() {
    return {Constants::allEnemiesDead, Constants::allTargetsDestroyed,
            Constants::allPickupsCollected, Constants::allHostagesSaved};
}

// GoogleTest finds this through the namespace of Flags and uses it to print the values when a
// comparison fails. Without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << "enemies=" << f.enemies << " targets=" << f.targets << " pickups=" << f.pickups
              << " hostages=" << f.hostages;
}

// Counts the pickups whose object name marks them as intel; pickups of the same type with other
// names add nothing.
int IntelItems() {
    int n = 0;
    for (auto* p : eng::World::Get().FindObjectsOfType<plat::IntelPickup>())
        n += plat::IntelPickup::IsIntelName(p->gameObject().name) ? 1 : 0;
    return n;
}

// Adds the two checks that the end-of-level tests share. Both are exact: a menu that opens twice
// fails just as one that never opens.
class GameManagerTest : public MissionWorld {
protected:
    // The end's 1.5-second cover, then `menu` opens, once.
    void ExpectCoverThenMenu(const eng::GameObject* cover, const std::string& menu) {
        // 89 frames and then one more make 90, which is 1.5 seconds at 60 frames a second. The
        // menu must be absent on frame 89 and there on frame 90, so a delay that is one frame off
        // in either direction fails. Call this right after the frame that raised the cover.
        Step(89);
        EXPECT_EQ(Opened(menu), 0);
        Step(1);
        EXPECT_EQ(Opened(menu), 1);
        EXPECT_FALSE(cover->activeSelf());
    }
    // How many times each end screen has opened.
    void ExpectEndScreens(int clear, int fail) {
        // Both counts are checked together, so the screen that should not open is covered as well
        // as the one that should.
        EXPECT_EQ(Opened("Menus/LevelClearMenu"), clear);
        EXPECT_EQ(Opened("Menus/LevelFailMenu"), fail);
    }
};

// What every delivered level holds once its first frame has run: the counts the controller
// took, and enough hostages, targets and intel for the objectives its chapter requires.
TEST_F(GameManagerTest, EveryLevelStartsWithItsCountsAndWhatItsObjectivesNeed) {
    // The expected counts are indexed by level - 1. Level 14, for example, reads index 13: 9
    // enemies, 4 targets and 3 hostages.
    const int enemies[20] = {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 11, 12, 12, 13, 13};
    const int targets[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 4, 5, 2, 2, 3, 3, 4};
    // Hostages where the briefing names captives.
    const int hostages[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3, 0, 2, 0, 3, 0, 0};
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        // Five levels to a chapter, by integer division: level 5 gives 4 / 5 + 1 = 1, level 6
        // gives 5 / 5 + 1 = 2, and level 20 gives 19 / 5 + 1 = 4.
        const int chapter = (level - 1) / 5 + 1;
        // A value no count would produce. If it is still -7 after the start, the controller did
        // not write the field, which is what a level without hostages must show.
        Constants::hostagesLeft = -7;  // left over from an earlier level
        Constants::pickableItems[static_cast<size_t>(level - 1)] = -3;  // a replay
        ClearTrace();
        StartMission(level, chapter);
        ASSERT_NE(manager(), nullptr);
        EXPECT_TRUE(Traced("log info: Level Created"));
        EXPECT_EQ(Constants::enemiesLeft, enemies[level - 1]);
        EXPECT_EQ(Constants::targetsToDestroy, targets[level - 1]);
        // The start has to replace the -3 planted above with the level's full number, or a replay
        // would begin with its intel already counted down.
        EXPECT_EQ(Constants::pickableItems[static_cast<size_t>(level - 1)],
                  Constants::InitialPickups(level));
        if (hostages[level - 1] > 0) {
            EXPECT_EQ(Constants::hostagesLeft, hostages[level - 1]);
        } else {
            EXPECT_EQ(Constants::hostagesLeft, -7) << "no hostages: the count stays";
            EXPECT_TRUE(Constants::allHostagesSaved) << "nothing to rescue: the objective is met";
        }
        if (targets[level - 1] == 0) {
            EXPECT_TRUE(Constants::allTargetsDestroyed)
                << "nothing to destroy: the objective is met";
        }
        // Level 16 is left out on purpose: its table entry is 1 but it requires no intel, so its
        // scene need not hold an item. From 17 on there must be at least as many items as the
        // objective counts.
        if (level > 16) {
            EXPECT_GE(IntelItems(), Constants::InitialPickups(level));
        }
        EXPECT_NE(world().FindWithTag("PlayerSpawner"), nullptr);
        // The briefing read the same counts from the level's files before it was built.
        const auto briefed =
            MissionsPanelScript::CountObjectives("Levels/Level" + std::to_string(level), level);
        // An assertion that stops the test, because the optional is dereferenced just below.
        ASSERT_TRUE(briefed);
        EXPECT_EQ(briefed->enemies, Constants::enemiesLeft);
        EXPECT_EQ(briefed->targets, Constants::targetsToDestroy);
        // Compared with the tagged captives in the world and not with hostagesLeft, which still
        // holds -7 on levels without hostages.
        EXPECT_EQ(briefed->hostages, static_cast<int>(world().FindAllWithTag("npcMove").size()));
    }
}

TEST_F(GameManagerTest, ChapterPresetsMarkTheObjectivesTheChapterDoesNotRequire) {
    // A true flag means the objective already counts as met. Chapter 2 therefore asks for enemies
    // and hostages, and chapter 3 for enemies and targets. Chapter 4 differs by level: at 16
    // pickups are preset as met, at 18 they are open. Chapters 0 and 5 have no preset, so all four
    // stay open.
    struct Case {
        int chapter, level;
        Flags preset;
    } cases[] = {
        // Levels that hold every kind the chapter could ask for, so that only the presets count.
        {1, 14, {false, true, true, true}},    {2, 13, {false, true, true, false}},
        {3, 12, {false, false, true, true}},   {4, 16, {false, true, true, false}},
        {4, 18, {false, true, false, false}},  {0, 14, {false, false, false, false}},
        {5, 13, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " level " + std::to_string(c.level));
        // Everything starts as met, so a false flag afterwards can only come from the mission
        // start and not from an earlier case.
        Constants::allEnemiesDead = Constants::allTargetsDestroyed = true;
        Constants::allPickupsCollected = Constants::allHostagesSaved = true;
        StartMission(c.level, c.chapter);
        EXPECT_EQ(CurrentFlags(), c.preset);
    }
}

// A chapter that asks for hostages or targets its level does not hold: the objective is met
// from the start, and the level clears on the others.
TEST_F(GameManagerTest, AnObjectiveTheLevelHoldsNoneOfIsMetFromTheStart) {
    // Levels 7 and 4 hold neither hostages nor targets. Level 20 has 4 targets that chapter 4 does
    // not ask for, and level 15 has 5 targets that chapter 0 does.
    struct Case {
        int chapter, level;
    } cases[] = {{2, 7}, {3, 4}, {4, 20}, {0, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " level " + std::to_string(c.level));
        StartMission(c.level, c.chapter);
        EXPECT_TRUE(Constants::allHostagesSaved);
        // Two separate reasons can mark targets as met: the level has none, or chapter 4 does not
        // want them. Level 15 in chapter 0 has neither reason, so its flag must start false.
        EXPECT_EQ(Constants::allTargetsDestroyed,
                  Constants::targetsToDestroy == 0 || c.chapter == 4);
        ClearTrace();
        // The objectives are worked off one kind at a time with the enemies last. Reports for
        // kinds that are already met must not start a second clear, hence the exact count of 1.
        Console("target-hit 100000 all");
        Wait(1);  // the targets blow up after their fuse
        for (int i = 0; i < Constants::InitialPickups(c.level); ++i)
            Console("intel-pickup");
        Console("enemy-death all");
        EXPECT_EQ(CountTraced("log info: clear coroutine"), 1) << CurrentFlags();
    }
}

TEST_F(GameManagerTest, BuildsTheLevelSpawnsTargetsAtTheMarkersAndPlacesThePlayer) {
    StartMission(14, 3);
    // The positions of the log lines in the trace, in the order the steps must happen: the level
    // has to exist before its markers can be searched for.
    std::vector<int> order = {IndexOf("log info: Level Created"),
                              IndexOf("log info: Rocket Spawner"),
                              IndexOf("log info: 25mm Spawner"), IndexOf("log info: Radar Spawner"),
                              IndexOf("log info: spawning truck")};
    for (size_t i = 0; i < order.size(); ++i) {
        // A line that was never logged must stop the test here, before its index takes part in the
        // order comparison.
        ASSERT_GE(order[i], 0) << i;
        if (i) {
            EXPECT_GT(order[i], order[i - 1]);
        }
    }
    // Paired by index with GameManager::kSpawnerTags, so both lists have to keep the same order.
    const char* names[4] = {"RocketLauncher(Clone)", "Gun25mm(Clone)", "Radar(Clone)",
                            "Truck(Clone)"};
    for (int k = 0; k < 4; ++k) {
        auto markers = world().FindAllWithTag(GameManager::kSpawnerTags[k]);
        // Without this, a level that lacks a kind of marker would skip the inner loop and pass
        // with nothing checked.
        ASSERT_FALSE(markers.empty());
        for (eng::GameObject* marker : markers) {
            // The four kinds share the tag Explodeable, so a match needs both the right name and a
            // position within 0.0001 of the marker. A target of another kind on that spot does not
            // count.
            bool found = false;
            for (eng::GameObject* t : world().FindAllWithTag("Explodeable"))
                found = found || (t->name == names[k] &&
                                  eng::Distance(t->transform.position(),
                                                marker->transform.position()) < 1e-4f);
            EXPECT_TRUE(found) << names[k] << " at " << marker->name;
        }
    }
    eng::GameObject* spawn = world().FindWithTag("PlayerSpawner");
    eng::GameObject* rig = world().Find("PlayerObj");
    ASSERT_TRUE(spawn && rig);
    EXPECT_LT(eng::Distance(rig->transform.position(), spawn->transform.position()), 1e-4f);
}

TEST_F(GameManagerTest, ArmsThePlayerFromTheStoredWeaponsAndGrenades) {
    store().SetInt("TotalGranades", 3);
    // Weapon indices count from 1 while the lock keys count from 0, so weapon 5 is owned through
    // PlayerLock4 and weapon 2 through PlayerLock1.
    store().SetInt("PrimaryWeaponIndex", 5);
    store().SetInt("SecondaryWeaponIndex", 2);
    store().SetInt("PlayerLock4", 1);
    store().SetInt("PlayerLock1", 1);
    const int guns = static_cast<int>(Constants::gunsImagesArray.size());
    // The icons get distinct names before the start, so the sprite on the HUD shows which table
    // entry was picked.
    for (int i = 0; i < guns; ++i)
        Constants::gunsImagesArray[static_cast<size_t>(i)].name = "icon" + std::to_string(i);
    StartMission(1, 1);
    plat::WeaponSet* weapons = plat::WeaponSet::Find();
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->WeaponAt(plat::WeaponSet::GrenadeSlot())->ammo, 3);
    for (int slot = 1; slot <= guns; ++slot)
        EXPECT_EQ(weapons->WeaponAt(slot)->carried, slot == 5 || slot == 2) << slot;
    EXPECT_EQ(weapons->firstWeapon, 5);
    EXPECT_EQ(weapons->selected(), 5);
    EXPECT_EQ(Constants::currentWeapon, 5);
    auto* icon = world().FindWithTag("WeaponImage")->GetComponent<eng::Image>();
    // The icon table counts from 0 as the lock keys do, so weapon 5 shows entry 4.
    EXPECT_EQ(icon->sprite.name, "icon4");

    // A weapon switch updates the record and the icon; weapon 0 shows the last slot.
    Console("weapon-switch 2");
    EXPECT_EQ(Constants::currentWeapon, 2);
    EXPECT_EQ(icon->sprite.name, "icon1");
    Constants::currentWeapon = 0;
    // Called by hand because the line above writes the record directly, without a weapon switch
    // that would refresh the icon.
    manager()->UpdateGunStatus();
    EXPECT_EQ(icon->sprite.name, "icon" + std::to_string(guns - 1));
    EXPECT_TRUE(icon->enabled());
    EXPECT_FLOAT_EQ(manager()->Cam->aspect, 1.7777778f);
}

TEST_F(GameManagerTest, AWeaponWithoutAnIconHidesTheHudIconInsteadOfABlankBox) {
    // The icon table is the mode selection screen's; a mission started without it has none.
    std::fill(Constants::gunsImagesArray.begin(), Constants::gunsImagesArray.end(), eng::Sprite{});
    // Only entry 1, the icon of weapon 2, has a name. Switching to 2 and back to 1 then shows that
    // the icon is turned on again as well as off.
    Constants::gunsImagesArray[1].name = "icon1";
    store().SetInt("PlayerLock1", 1);
    store().SetInt("SecondaryWeaponIndex", 2);
    StartMission(1, 1);
    auto* icon = world().FindWithTag("WeaponImage")->GetComponent<eng::Image>();
    EXPECT_FALSE(icon->enabled());
    Console("weapon-switch 2");
    EXPECT_TRUE(icon->enabled());
    EXPECT_EQ(icon->sprite.name, "icon1");
    Console("weapon-switch 1");
    EXPECT_FALSE(icon->enabled());
}

TEST_F(GameManagerTest, NeverCarriesAGunThePlayerDoesNotOwn) {
    // The briefing's stand-in, the last gun, for "no secondary", and a primary never bought:
    // only the free first gun is carried.
    const int guns = plat::WeaponTable::Get().gunCount();
    // No lock key is stored in this test, so neither weapon 7 nor the last gun counts as owned.
    store().SetInt("PrimaryWeaponIndex", 7);
    store().SetInt("SecondaryWeaponIndex", guns);
    StartMission(1, 1);
    plat::WeaponSet* weapons = plat::WeaponSet::Find();
    ASSERT_NE(weapons, nullptr);
    // Each slot is checked, not just the two stored ones, so a gun handed out by mistake elsewhere
    // also fails.
    for (int slot = 1; slot <= guns; ++slot)
        EXPECT_EQ(weapons->WeaponAt(slot)->carried, slot == 1) << slot;
    EXPECT_EQ(weapons->selected(), 1);
}

TEST_F(GameManagerTest, CountsAndIndicesAtTheEdgeOfTheIntRangeNeitherWrapNorIndex) {
    // A store or a console can hold any int: the icon shows none, the counters stay put.
    // A primary that is no gun: the free first gun goes into the hand instead.
    store().SetInt("PrimaryWeaponIndex", INT_MIN);
    StartMission(6, 2);  // with hostages
    EXPECT_EQ(Constants::currentWeapon, 1);
    for (int weapon : {INT_MAX, 12, -1}) {
        // Written straight into the record, so the bad number reaches the icon lookup without
        // passing through a weapon switch.
        Constants::currentWeapon = weapon;
        manager()->UpdateGunStatus();
        EXPECT_TRUE(Traced("log warning: no HUD icon for weapon " + std::to_string(weapon)));
    }
    // Subtracting from INT_MIN would overflow a signed int, which is undefined behaviour in C++.
    // The reports must leave both counts exactly where they are.
    Constants::enemiesLeft = INT_MIN;
    Constants::hostagesLeft = INT_MIN;
    Console("enemy-death\nhostage-rescue");
    EXPECT_EQ(Constants::enemiesLeft, INT_MIN);
    EXPECT_EQ(Constants::hostagesLeft, INT_MIN);
}

TEST_F(GameManagerTest, ChapterOneClearsWhenTheLastEnemyDiesWithTheClearSequence) {
    store().SetInt("PrimaryWeaponIndex", 1);
    StartMission(1, 1);
    ClearTrace();
    // Level 1 has 3 enemies, so two deaths log 2 and then 1, and the single death that follows
    // brings the count to 0 and starts the clear.
    Console("enemy-death 2");
    EXPECT_TRUE(Traced("log info: ENEMIES LEFT  2"));
    EXPECT_TRUE(Traced("log info: ENEMIES LEFT  1"));
    EXPECT_FALSE(Traced("log info: clear coroutine"));
    Console("enemy-death");
    EXPECT_TRUE(Traced("log info: ENEMIES LEFT  0"));
    EXPECT_LT(IndexOf("log info: OBjective Enemies Complete"),
              IndexOf("log info: clear coroutine"));
    EXPECT_TRUE(Constants::allEnemiesDead);

    // These references turn false once their object is destroyed, so they can be tested after the
    // sequence has removed it. The HUD and the cover are only switched on or off, so plain
    // pointers do for them.
    eng::Ref<eng::GameObject> gun(world().FindWithTag("gun"));
    eng::Ref<eng::GameObject> cameraRig(
        &world().FindWithTag("MainCamera")->transform.parent()->gameObject());
    eng::Ref<eng::GameObject> model(world().Find("Player Character Model"));
    eng::Ref<eng::GameObject> player(world().FindWithTag("Player"));
    eng::GameObject* hud = world().FindWithTag("HudMenu");
    // The cover is inactive until the sequence raises it, so the lookup has to include inactive
    // objects.
    eng::GameObject* cover = world().FindIncludingInactive("LoadingPanel");
    ASSERT_TRUE(gun && cameraRig && model && player && hud && cover);

    Step(119);  // the 2-second lead-in
    EXPECT_TRUE(gun && cameraRig && model);
    EXPECT_TRUE(player->activeSelf());
    EXPECT_FALSE(Traced("log info: before ad called coroutine"));
    Step(1);
    // One frame does two different things: the gun, the camera rig and the model are destroyed,
    // while the player and the HUD are only deactivated and still exist.
    EXPECT_FALSE(gun || cameraRig || model);
    EXPECT_FALSE(player->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_TRUE(Traced("log info: before ad called coroutine"));
    EXPECT_TRUE(Traced("log info: Show interstitial called"));

    ExpectCoverThenMenu(cover, "Menus/LevelClearMenu");

    // Enemies are not counted again after the level is clear.
    Wait(5);
    EXPECT_EQ(CountTraced("log info: clear coroutine"), 1);
}

TEST_F(GameManagerTest, SecondRescueClearsOnceThoughItsReportCallsUpdateStatusTwice) {
    StartMission(11, 2);  // two hostages, eight enemies
    ASSERT_EQ(Constants::hostagesLeft, 2);
    ASSERT_EQ(Constants::enemiesLeft, 8);
    ClearTrace();
    Console("hostage-rescue");
    EXPECT_EQ(Constants::hostagesLeft, 1);
    // A rescue takes 102 off the enemy count: 8 - 102 = -94. That is below zero, so the enemy
    // objective is met although nobody was shot, and the level now waits for the second hostage
    // alone.
    EXPECT_EQ(Constants::enemiesLeft, 8 - 102);
    EXPECT_TRUE(Traced("log error: OBjective Enemies Complete"));
    EXPECT_FALSE(Traced("log error: OBjective Hostages Complete"));
    EXPECT_TRUE(Constants::allEnemiesDead);
    EXPECT_FALSE(Traced("log info: clear coroutine"));

    Console("hostage-rescue");
    EXPECT_EQ(Constants::hostagesLeft, 0);
    EXPECT_TRUE(Traced("log error: OBjective Hostages Complete"));
    // One line for each rescue, since the enemy count is below zero both times. The clear must
    // still start only once.
    EXPECT_EQ(CountTraced("log error: OBjective Enemies Complete"), 2);
    EXPECT_EQ(CountTraced("log info: clear coroutine"), 1);

    // Kills after the rescue only drive the count further down.
    Console("enemy-death");
    // 8 - 204 - 1 = -197. The count is not held at zero, so code that reads enemiesLeft has to
    // accept negative values.
    EXPECT_EQ(Constants::enemiesLeft, 8 - 2 * 102 - 1);
    EXPECT_TRUE(Traced("log info: ENEMIES LEFT  -197"));
    // The enemy report logs its completion line as info and the rescue logs it as error, so this
    // checks the report alone. It logs completion when the count reaches 0, and must stay silent
    // at -197.
    EXPECT_FALSE(Traced("log info: OBjective Enemies Complete"));

    // 2 seconds of lead-in and 1.5 seconds of cover.
    Wait(3.5);
    EXPECT_EQ(Opened("Menus/LevelClearMenu"), 1);
    EXPECT_EQ(CountTraced("log info: clear coroutine"), 1);
}

TEST_F(GameManagerTest, IntelPickupsCompleteTheObjectiveAtTheLevelsCount) {
    // Level 16 needs none although its table entry is 1; 17 to 20 need 1, 2, 2 and 3.
    struct Case {
        int level, needed;
    } cases[] = {{16, 0}, {17, 1}, {18, 2}, {19, 2}, {20, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        StartMission(c.level, 4);
        // With nothing needed the objective is met at once, and the rest of the case is skipped
        // because there is no last pickup to report.
        EXPECT_EQ(Constants::allPickupsCollected, c.needed == 0);
        if (c.needed == 0) continue;
        ClearTrace();
        // Starts at 1 to send one report fewer than needed. Level 20 gets two here and stays open,
        // and the third, sent below, completes it. Level 17 gets none here.
        for (int i = 1; i < c.needed; ++i)
            Console("intel-pickup");
        EXPECT_FALSE(Constants::allPickupsCollected);
        EXPECT_FALSE(Traced("log error: OBjective Pickups Complete"));
        Console("intel-pickup");
        EXPECT_TRUE(Constants::allPickupsCollected);
        EXPECT_EQ(CountTraced("log error: OBjective Pickups Complete"), 1);
        EXPECT_EQ(Constants::pickableItems[static_cast<size_t>(c.level - 1)], 0);
    }
}

TEST_F(GameManagerTest, PlayerDeathRunsTheFailSequenceOnceInScaledTime) {
    StartMission(2, 1);
    eng::Ref<eng::GameObject> gun(world().FindWithTag("gun"));
    eng::Ref<eng::GameObject> cameraRig(
        &world().FindWithTag("MainCamera")->transform.parent()->gameObject());
    eng::GameObject* player = world().FindWithTag("Player");
    eng::GameObject* hud = world().FindWithTag("HudMenu");
    eng::GameObject* cover = world().FindIncludingInactive("LoadingPanel");
    ClearTrace();
    Console("player-death");
    EXPECT_FALSE(player->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    // A second cause of failure while the first sequence is running. It must not start another
    // one, which the single fail screen at the end confirms.
    manager()->FailMenu();  // a hostage lost in the same moment
    Step(1);
    EXPECT_FALSE(gun);
    // The camera rig outlives the gun by the whole lead-in, so there is still a view to show until
    // the cover comes up.
    EXPECT_TRUE(cameraRig);

    // Stopped play holds the sequence.
    eng::Time::SetTimeScale(0);
    // With the time scale at 0 these ten seconds must not count towards the lead-in.
    Wait(10);
    EXPECT_TRUE(cameraRig);
    eng::Time::SetTimeScale(1);
    // One frame ran before the stop, so 118 more make 119 of the 120 in the 2-second lead-in. The
    // next step is the one that removes the rig and raises the cover.
    Step(118);
    EXPECT_TRUE(cameraRig);
    EXPECT_FALSE(cover->activeSelf());
    Step(1);
    EXPECT_FALSE(cameraRig);
    EXPECT_TRUE(cover->activeSelf());
    ExpectCoverThenMenu(cover, "Menus/LevelFailMenu");
    Wait(5);
    ExpectEndScreens(0, 1);
}

TEST_F(GameManagerTest, DyingAndClearingInTheSameMomentEndWithBothScreens) {
    StartMission(1, 1);
    // One console call with two commands, so both sequences begin before another frame runs.
    // Neither cancels the other, and each opens its own screen.
    Console("enemy-death all\nplayer-death");
    EXPECT_TRUE(Traced("log info: clear coroutine"));
    Wait(3.5);
    ExpectEndScreens(1, 1);
}

TEST_F(GameManagerTest, TheClearSequenceWaitsWhilePlayIsStopped) {
    StartMission(1, 1);
    Console("enemy-death all");
    eng::Time::SetTimeScale(0);
    // Much longer than the 3.5 seconds the sequence takes, so one running on unscaled time would
    // have finished by now.
    Wait(30);
    EXPECT_FALSE(Traced("log info: before ad called coroutine"));
    eng::Time::SetTimeScale(1);
    Wait(3.5);
    EXPECT_EQ(Opened("Menus/LevelClearMenu"), 1);
}

TEST_F(GameManagerTest, PauseFlowHidesAndShowsTheHud) {
    StartMission(1, 1);
    eng::GameObject* hud = world().FindWithTag("HudMenu");
    manager()->HideEveryThing();
    EXPECT_FALSE(hud->activeSelf());
    // Hiding twice has to leave the HUD hidden: the call sets a state and does not toggle it.
    manager()->HideEveryThing();
    EXPECT_FALSE(hud->activeSelf());
    manager()->ShowEveryThing();
    EXPECT_TRUE(hud->activeSelf());
}

// Outside mission mode the level is not built and nothing is counted by the enemy report, but
// the player is still placed and armed.
TEST_F(GameManagerTest, OutsideMissionModeNoLevelIsBuilt) {
    Constants::selectedLevel = 1;
    Constants::chapterToLoad = 1;
    Constants::sceneToLoad = 0;
    // A leftover count, planted to show that the start brings it to 0 even when no level is built.
    Constants::enemiesLeft = 4;
    LoadScene("Chapters");
    EXPECT_FALSE(Traced("log info: Level Created"));
    EXPECT_EQ(Constants::enemiesLeft, 0);
    EXPECT_NE(world().FindWithTag("Player"), nullptr);
}

// The mission sets the menu music low when its scene first runs.
TEST_F(GameManagerTest, SetsTheMenuMusicVolume) {
    // A small scene of its own with two sounds. The button click is the control: its volume must
    // stay at 1 while the menu music drops from 0.8 to 0.045.
    BuildScene(R"({"objects": [
      {"name": "Sounds", "components": [{"type": "AudioManager", "sounds": [
         {"name": "buttonclick", "clip": "buttonclick", "volume": 1},
         {"name": "mainmenu", "clip": "mainmenu", "volume": 0.8, "loop": true}]}]},
      {"name": "GameManager", "tag": "GameManager", "components": [{"type": "GameManager"}]}]})");
    Step();
    ASSERT_NE(AudioManager::Instance.get(), nullptr);
    EXPECT_FLOAT_EQ(AudioManager::Instance->Find("mainmenu")->source->volume, 0.045f);
    EXPECT_FLOAT_EQ(AudioManager::Instance->Find("buttonclick")->source->volume, 1.0f);
}

// A level number without a template is said in the log; the scene still comes up.
TEST_F(GameManagerTest, ALevelWithoutATemplateIsReportedNotCreated) {
    // The delivered levels end at 20, so 21 is the first number without a template. The controller
    // must still exist afterwards.
    StartMission(21, 4);
    EXPECT_FALSE(Traced("log info: Level Created"));
    EXPECT_TRUE(Traced("log error: no level template for level 21"));
    EXPECT_NE(manager(), nullptr);
}

// The camera rig is not the body's child: it follows the body, and stays where it was once the
// body is taken away, so the end sequences still find the camera.
TEST_F(GameManagerTest, TheCameraRigFollowsTheBodyAndOutlivesItsRemoval) {
    StartMission(1, 1);
    eng::GameObject* body = world().FindWithTag("Player");
    eng::GameObject* camera = world().FindWithTag("MainCamera");
    ASSERT_TRUE(body && camera);
    body->transform.SetPosition(body->transform.position() + eng::Vec3{3, 0, 2});
    // A quarter turn about the vertical axis swings forward round to the right, which is the
    // direction the camera is checked against below.
    body->transform.SetRotation(eng::Quat::Euler(0, 90, 0));
    Step();
    // The eye sits 1.6 above the body's position. It is computed once, after the move, so the same
    // value also serves as the place where the camera must remain when the body is gone.
    const eng::Vec3 eye = body->transform.position() + eng::Vec3{0, 1.6f, 0};
    EXPECT_LT(eng::Distance(camera->transform.position(), eye), 1e-3f);
    EXPECT_GT(eng::Dot(camera->transform.forward(), eng::Vec3::Right()), 0.999f);

    body->SetActive(false);
    Step();
    // The same camera object has to be found, not a replacement.
    EXPECT_EQ(world().FindWithTag("MainCamera"), camera);
    EXPECT_LT(eng::Distance(camera->transform.position(), eye), 1e-3f);
}

}  // namespace
}  // namespace mission_test
