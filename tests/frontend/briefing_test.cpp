// The three briefing panels of the selection menu: texts by choice, the bonus table, and the
// stored weapons with their normalisation.
#include <gtest/gtest.h>

#include "engine/detail/scene_loader.h"
#include "frontend/ChaptersDescriptionScript.h"
#include "frontend/LevelSelectionListener.h"
#include "frontend/MissionsPanelScript.h"
#include "frontend/menu_world.h"
#include "state/MissionBonus.h"

namespace {

// Every test starts in mission mode, past the mode panel, with the choices stored before the menu
// opens. Weapon numbers count from 1, so 3 is the SMG and 5 the Assault Rifle that the tests below
// expect to read.
class BriefingTest : public menu_test::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        Store("UnlockedLevels", 19);
        Store("PrimaryWeaponIndex", 3);
        Store("SecondaryWeaponIndex", 5);
        Open("Menus/ModeSelectionMenu");
        Press("MissionModeButton");
        Press("ModePlayButton");
    }
    // Opens the level's briefing from its chapter's level panel; levels of the chapter already
    // shown refresh the open briefing in place.
    void Brief(int level) {
        // Five levels make a chapter, and integer division finds it: level 5 gives 4 / 5 + 1 = 1,
        // level 6 gives 5 / 5 + 1 = 2 and level 20 gives 19 / 5 + 1 = 4.
        std::string chapter = std::to_string((level - 1) / 5 + 1);
        eng::GameObject* shown = LevelSelectionListener::Instance->currentPanelObject();
        if (shown != &Object("Chapter" + chapter + "Levels")) {
            // The first eight characters of a panel name such as "Chapter1Levels" are "Chapter1",
            // which makes "Chapter1BackButton". This holds while chapter numbers have one digit.
            // With no panel shown there is nothing to leave, hence the null check.
            if (shown) Press(shown->name.substr(0, 8) + "BackButton");
            Press("Chapter" + chapter + "Button");
            Press("ChapterPlayButton");
        }
        Press("Level" + std::to_string(level) + "Button");
    }
};

TEST_F(BriefingTest, EachLevelShowsItsBonusAndBriefing) {
    struct Case {
        int level, bonus;
        const char* opening;
    };
    const Case cases[] = {
        {1, 400, "Hi commando! You have entered the enemy site."},
        {2, 450, "Commando you have done astonishing job!"},
        {10, 850, "Commander you did splendid job!"},
        {16, 1150, "Assassin! You assigned highly covert mission"},
        {20, 1350, "Mission of thrashing! No mercy!"},
    };
    // The order covers both ways through Brief: levels 2 and 20 stay in the chapter of the case
    // before them and refresh the open briefing, while 10 and 16 go back and enter another
    // chapter.
    for (const Case& c : cases) {
        Brief(c.level);
        EXPECT_EQ(TextOf("MissionBonusText"), std::to_string(c.bonus)) << "level " << c.level;
        // rfind with position 0 can match only at the very start, so a result of 0 means the text
        // begins with the opening; the rest of the text is left free.
        EXPECT_EQ(TextOf("MissionDescriptionText").rfind(c.opening, 0), 0u) << "level " << c.level;
        EXPECT_EQ(MissionBonus::ForLevel(c.level), c.bonus);
        // The panel counts levels from 0, whereas the buttons and the bonus table count from 1.
        EXPECT_EQ(MissionsPanelScript::Instance->currentLevel(), c.level - 1);
    }
    // The bonus rises by 50 a level from 400, so level 20 gives 400 + 50 * 19 = 1350.
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(MissionBonus::ForLevel(n), 400 + 50 * (n - 1)) << "level " << n;
    // Outside levels 1 to 20 the answer is an empty optional, not a bonus of 0, so a caller has to
    // check it before use.
    EXPECT_EQ(MissionBonus::ForLevel(0), std::nullopt);
    EXPECT_EQ(MissionBonus::ForLevel(21), std::nullopt);
}

TEST_F(BriefingTest, WeaponsWithoutAChoiceAreStoredAsWeaponElevenAndShownAtOnce) {
    // The briefing is opened with real weapons first, so that the -1 values stored next are met by
    // a refresh of the open panel and not by its first showing.
    Brief(1);
    Store("PrimaryWeaponIndex", -1);
    Store("SecondaryWeaponIndex", -1);
    Brief(2);
    EXPECT_EQ(Stored("PrimaryWeaponIndex"), 11);
    EXPECT_EQ(Stored("SecondaryWeaponIndex"), 11);
    // Three values differ here by design of the check: the store now holds 11, the texts show
    // weapon 11, and the panel's own field still holds the -1 it read.
    EXPECT_EQ(MissionsPanelScript::Instance->primaryWeapon(), -1);  // as read
    EXPECT_EQ(TextOf("MissionPrimaryName"), "Heavy Rifle");
    EXPECT_EQ(TextOf("MissionSecondaryName"), "Heavy Rifle");
    EXPECT_EQ(Object("MissionPrimaryImage").GetComponent<eng::Image>()->sprite.name,
              "gun_heavy_rifle");
}

TEST_F(BriefingTest, MissionBriefingReadsTheWeaponsAgainAtEveryRefresh) {
    Brief(1);
    EXPECT_EQ(TextOf("MissionPrimaryName"), "SMG");
    EXPECT_EQ(TextOf("MissionSecondaryName"), "Assault Rifle");
    // Weapon 1 is the first gun, the Pistol. The new number shows only because Brief(2) makes the
    // panel read the store again.
    Store("PrimaryWeaponIndex", 1);
    Brief(2);
    EXPECT_EQ(TextOf("MissionPrimaryName"), "Pistol");
    // Unlike -1, a stored 0 is not turned into weapon 11: the name becomes empty and the picture
    // is hidden. The secondary weapon is handled on its own and stays visible.
    Store("PrimaryWeaponIndex", 0);  // no weapon number: nothing to show
    Brief(3);
    EXPECT_EQ(TextOf("MissionPrimaryName"), "");
    EXPECT_FALSE(Object("MissionPrimaryImage").activeSelf()) << "a blank picture box";
    EXPECT_EQ(TextOf("MissionSecondaryName"), "Assault Rifle");
}

TEST_F(BriefingTest, ChapterDescriptionKeepsTheWeaponsOfItsFirstAppearance) {
    Press("Chapter1Button");
    Step();  // its first frame shows the weapons
    EXPECT_EQ(TextOf("ChapterPrimaryName"), "SMG");
    EXPECT_EQ(TextOf("ChapterDescriptionText").rfind("MISSION 1.\nYou are hired", 0), 0u);

    // Changed after the first frame, this must not reach the panel: chapter 3 brings a new
    // description but the SMG stays. The mission briefing behaves the other way and rereads its
    // weapons.
    Store("PrimaryWeaponIndex", 2);
    Press("Chapter3Button");
    Step();
    EXPECT_EQ(TextOf("ChapterDescriptionText").rfind("MISSION 3.\nA mission of courage", 0), 0u);
    EXPECT_EQ(TextOf("ChapterPrimaryName"), "SMG");
    EXPECT_EQ(ChaptersDescriptionScript::Instance->currentChapter(), 2);
}

TEST_F(BriefingTest, ClosedMenuLeavesTheBonusTableReadable) {
    Brief(4);
    // The menu and its panel script go away, and the table must still answer, since ForLevel is
    // called without an instance: level 4 gives 400 + 50 * 3 = 550.
    world().Destroy(world().FindWithTag("ModeMenu"));
    Step();
    EXPECT_FALSE(MissionsPanelScript::Instance);
    EXPECT_EQ(MissionBonus::ForLevel(4), 550);
}

}  // namespace

// The briefing counts a level's objectives from its files: nested templates, their own tags and
// active flags overridden where they are nested, and only what a search would find once built.
TEST(BriefingObjectivesTest, CountsWhatTheLevelWillHoldWhenBuilt) {
    eng::SceneBuilder::DefineTemplate("Test/BriefingSquad", R"({"name": "Squad", "children": [
        {"name": "A", "tag": "Flesh"}, {"name": "B", "tag": "Flesh"}]})");
    eng::SceneBuilder::DefineTemplate("Test/BriefingTruck", R"({"name": "Truck",
        "tag": "Explodeable"})");
    // Each entry tests one rule. The second squad is switched off where it is nested, and C is
    // active itself but sits under an inactive parent, so neither counts. The second truck loses
    // its target tag through the override. D counts as an enemy although its parent is a hostage.
    eng::SceneBuilder::DefineTemplate("Test/BriefingLevel", R"({"name": "Level", "children": [
        {"template": "Test/BriefingSquad"},
        {"template": "Test/BriefingSquad", "active": false},
        {"name": "Asleep", "active": false, "children": [{"name": "C", "tag": "Flesh"}]},
        {"template": "Test/BriefingTruck"},
        {"template": "Test/BriefingTruck", "tag": "Untagged"},
        {"name": "R1", "tag": "RocketSpawner"}, {"name": "R2", "tag": "TruckSpawner"},
        {"name": "H", "tag": "npcMove", "children": [{"name": "D", "tag": "Flesh"}]}]})");
    // The level number only selects the intel count; no object in this template stands for a
    // pickup.
    const auto counts = MissionsPanelScript::CountObjectives("Test/BriefingLevel", 13);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->enemies, 3);  // one squad of two, and the one under the hostage
    EXPECT_EQ(counts->targets, 3);  // one standing truck, two spawner markers
    EXPECT_EQ(counts->hostages, 1);
    EXPECT_EQ(counts->intel, 2);  // level 13's entry of the pickup table

    // An unknown template gives an empty result, which differs from a level with nothing to do,
    // whose counts would all be 0.
    EXPECT_FALSE(MissionsPanelScript::CountObjectives("Test/NoSuchLevel", 1));
}

TEST(BriefingObjectivesTest, ListsWhatTheChapterAsksFor) {
    // The fields are, in order, enemies, targets, hostages and intel. Four different numbers make
    // a swapped pair visible in the text.
    const MissionsPanelScript::LevelCounts all{9, 3, 2, 1};
    struct Case {
        // The chapter picks which counts are named: 1 only enemies, 2 adds hostages, 3 adds
        // targets, and 4 adds hostages plus, at level 17 but not yet at 16, intel. Chapter 0 names
        // all four. A count of 0 is left out, a count of 1 takes the singular, and with nothing
        // left the text is empty without its "Objectives:" heading.
        int chapter, level;
        MissionsPanelScript::LevelCounts counts;
        const char* text;
    } cases[] = {
        {1, 1, all, "Objectives: eliminate 9 enemies"},
        {2, 6, all, "Objectives: eliminate 9 enemies, rescue 2 hostages"},
        {3, 13, all, "Objectives: eliminate 9 enemies, destroy 3 targets"},
        {4, 16, all, "Objectives: eliminate 9 enemies, rescue 2 hostages"},
        {4, 17, all, "Objectives: eliminate 9 enemies, rescue 2 hostages, collect 1 intel item"},
        {0, 3, all,
         "Objectives: eliminate 9 enemies, destroy 3 targets, rescue 2 hostages, collect 1 intel "
         "item"},
        {3, 11, {1, 1, 0, 0}, "Objectives: eliminate 1 enemy, destroy 1 target"},
        {2, 7, {4, 0, 0, 0}, "Objectives: eliminate 4 enemies"},  // no hostage to name
        {1, 2, {0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissionsPanelScript::DescribeObjectives(c.counts, c.chapter, c.level), c.text)
            << "chapter " << c.chapter << " level " << c.level;
}

TEST_F(BriefingTest, TheBriefingListsTheLevelsObjectives) {
    Brief(1);
    EXPECT_EQ(TextOf("MissionObjectivesText"), MissionsPanelScript::ObjectivesOf(1, 1));
    // The comparison above would also pass with two empty strings, so this makes sure that a real
    // objective is listed.
    EXPECT_NE(TextOf("MissionObjectivesText").find("eliminate"), std::string::npos);
}
