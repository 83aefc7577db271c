// The mode-selection menu: locks and completed marks from the stored campaign, the choice of mode,
// chapter and level with their sounds, and the starts, backs and loads it offers.
#include <gtest/gtest.h>

#include "engine/time.h"
#include "frontend/LevelSelectionListener.h"
#include "frontend/menu_world.h"
#include "platform/WeaponTable.h"

namespace {

// Drives the mode-selection screen by pressing its buttons by name, over the fresh store and
// session record that MenuWorld sets up. A test stores progress, opens the menu, walks from mode
// to chapter to level, and then reads the stored keys, the static Constants fields, and the active
// state or text of scene objects. The panels open one out of another, so the presses must keep
// that order. Values outside the campaign's range are set or passed to the handlers directly.
class LevelSelectionTest : public menu_test::MenuWorld {
protected:
    LevelSelectionListener& OpenMenu() {
        return OpenScreen<LevelSelectionListener>("Menus/ModeSelectionMenu");
    }
    // Opens the chapters panel, where the lock icons and completed marks can be seen.
    void ToChapters() {
        Press("MissionModeButton");
        Press("ModePlayButton");
    }
    // activeSelf reads the icon's own flag whatever its parents do, so a lock counts even while a
    // panel above it is inactive.
    bool LockShown(int n) { return Object("Level" + std::to_string(n) + "Lock").activeSelf(); }
    bool Completed(int c) {
        return Object("Chapter" + std::to_string(c) + "Completed").activeSelf();
    }
};

TEST_F(LevelSelectionTest, FreshStoreOpensOnlyLevelOneAndMarksNoChapter) {
    OpenMenu();
    EXPECT_EQ(Stored("CurrentLevel"), 1);
    EXPECT_EQ(Constants::selectedLevel, 1);
    // Opening the menu must not create this key: with it absent, only level 1 is open.
    EXPECT_FALSE(store().HasKey("UnlockedLevels"));
    ToChapters();
    EXPECT_FALSE(LockShown(1));
    for (int n = 2; n <= 20; ++n)
        EXPECT_TRUE(LockShown(n)) << "level " << n;
    for (int c = 1; c <= 4; ++c)
        EXPECT_FALSE(Completed(c)) << "chapter " << c;
    EXPECT_EQ(TextOf("ModeCashText"), "0");
}

TEST_F(LevelSelectionTest, StoredProgressDecidesLocksAndCompletedChapters) {
    struct Case {
        // `stored` is put in the store before the menu opens, `kept` is what must be there
        // afterwards, and `open` is the highest level without a lock, which is kept + 1.
        int stored, kept, open;
        bool marks[4];
    };
    // Values above 19 are cut to 19: 27 is kept as 19, which opens level 20, the last. The rows 4
    // and 5, and 18 and 19, lie on either side of the points where chapters 1 and 4 become
    // completed.
    const Case cases[] = {
        {4, 4, 5, {false, false, false, false}},  {5, 5, 6, {true, false, false, false}},
        {14, 14, 15, {true, true, false, false}}, {18, 18, 19, {true, true, true, false}},
        {19, 19, 20, {true, true, true, true}},   {20, 19, 20, {true, true, true, true}},
        {27, 19, 20, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("UnlockedLevels stored as " + std::to_string(c.stored));
        world().Clear();
        // The session record is static, so without this reset a selectedLevel of 7 left by the
        // previous case would satisfy the check below on its own.
        Constants::ResetToInitial();
        BuildScene(R"({"objects": [{"name": "AudioManager", "components": [{"type":
            "AudioManager", "sounds": [{"name": "buttonclick", "clip": "buttonclick"}]}]}]})");
        Store("UnlockedLevels", c.stored);
        // 7 differs from the initial 1, so it shows that the selection comes from the store. With
        // 4 stored, level 7 is locked and is still taken over.
        Store("CurrentLevel", 7);
        OpenMenu();
        EXPECT_EQ(Stored("UnlockedLevels"), c.kept);
        EXPECT_EQ(Constants::selectedLevel, 7);
        ToChapters();
        for (int n = 1; n <= 20; ++n)
            EXPECT_EQ(LockShown(n), n > c.open) << "level " << n;
        for (int ch = 1; ch <= 4; ++ch)
            EXPECT_EQ(Completed(ch), c.marks[ch - 1]) << "chapter " << ch;
    }
}

TEST_F(LevelSelectionTest, LockedLevelClicksOnceChangesNothingAndSaysWhyOpenLevelClicksTwice) {
    Store("UnlockedLevels", 2);
    OpenMenu();
    ToChapters();
    Press("Chapter1Button");
    Press("ChapterPlayButton");
    ClearTrace();

    Press("Level4Button");  // levels 1 to 3 are open
    // One click for a refused level, two for an accepted one further down: the second click tells
    // that the choice was taken.
    EXPECT_EQ(CountTraced("sound: buttonclick"), 1);
    EXPECT_EQ(Stored("CurrentLevel"), 1);
    EXPECT_EQ(Constants::selectedLevel, 1);
    EXPECT_FALSE(Shown("MissionsPanel"));
    // ... but says why, for a while.
    EXPECT_TRUE(Shown("LevelLockedNote"));
    EXPECT_EQ(TextOf("LevelLockedNote"), "LEVEL 4 is locked: clear LEVEL 3 first.");
    Wait(2.6);
    EXPECT_FALSE(Shown("LevelLockedNote"));

    // An open level chosen while the note shows takes it away at once.
    Press("Level5Button");
    EXPECT_TRUE(Shown("LevelLockedNote"));
    ClearTrace();
    Press("Level3Button");
    EXPECT_FALSE(Shown("LevelLockedNote"));
    EXPECT_EQ(CountTraced("sound: buttonclick"), 2);
    EXPECT_TRUE(Traced("log error: Current Level  3"));
    EXPECT_EQ(Stored("CurrentLevel"), 3);
    EXPECT_EQ(Constants::selectedLevel, 3);
    EXPECT_TRUE(Shown("MissionsPanel"));
    EXPECT_EQ(TextOf("MissionBonusText"), "500");
}

TEST_F(LevelSelectionTest, LevelNumbersOutsideTheCampaignAreIgnored) {
    // With 19 stored all twenty levels are open. 0 and -3 lie below that bound, so the lock rule
    // alone would let them through; they need a refusal of their own.
    Store("UnlockedLevels", 19);
    LevelSelectionListener& menu = OpenMenu();
    for (int level : {0, -3, 21}) {
        menu.SelectLevel(level);
        EXPECT_EQ(Stored("CurrentLevel"), 1) << level;
        EXPECT_EQ(Constants::selectedLevel, 1) << level;
    }
    EXPECT_FALSE(Shown("MissionsPanel"));
}

TEST_F(LevelSelectionTest, ModeThreeIsDescribedButDoesNotStart) {
    OpenMenu();
    EXPECT_EQ(Constants::selectedMode, 1);  // the description panel starts on the first mode
    EXPECT_TRUE(Shown("ModeHint"));
    Press("SpecialOpsModeButton");
    EXPECT_EQ(Constants::selectedMode, 3);
    EXPECT_FALSE(Shown("ModeHint"));
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with these words.
    EXPECT_EQ(TextOf("ModeDescriptionText").rfind("Supply yourself with a huge real arsenal.", 0),
              0u);
    // The mode cannot be started: its play button gives way to a note saying so ...
    EXPECT_FALSE(Shown("ModePlayButton"));
    EXPECT_TRUE(Shown("ModeClosedNote"));
    // ... and its handler still starts nothing.
    Console("call LevelSelectionListener.InitializeMode");
    // Two seconds outlast the 1.5-second cover of a real start, so a load set off by the call
    // would show by now.
    Wait(2);
    EXPECT_EQ(Constants::sceneToLoad, 0);
    EXPECT_TRUE(Shown("ModePanel"));
    EXPECT_FALSE(Shown("ChaptersPanel"));
    EXPECT_FALSE(Shown("LoadingPanel"));
    EXPECT_EQ(world().activeSceneIndex(), -1);
    // Another mode brings the play button back.
    Press("SurvivalModeButton");
    EXPECT_TRUE(Shown("ModePlayButton"));
    EXPECT_FALSE(Shown("ModeClosedNote"));
}

TEST_F(LevelSelectionTest, SurvivalCoversTheScreenForOneAndAHalfSecondsThenLoadsSurvival) {
    OpenMenu();
    Press("SurvivalModeButton");
    Press("ModePlayButton");
    EXPECT_EQ(Constants::sceneToLoad, 2);
    EXPECT_TRUE(Shown("LoadingPanel"));
    Wait(1.4);
    EXPECT_TRUE(Shown("LoadingPanel"));
    EXPECT_EQ(world().activeSceneIndex(), -1);
    // 1.4 + 0.2 = 1.6 seconds, so the two waits close in on 1.5 from both sides.
    Wait(0.2);
    EXPECT_EQ(world().activeSceneName(), "Survival");
}

TEST_F(LevelSelectionTest, ChapterOutsideOneToFourOnlyLogs) {
    LevelSelectionListener& menu = OpenMenu();
    ToChapters();
    // 3 serves as a marker: the rejected 5 must leave it alone, and the log line prints this older
    // value.
    Constants::chapterToLoad = 3;
    Constants::selectedChapter = 5;
    menu.InitializeChap();
    EXPECT_TRUE(Traced("log info: chapter Selected 3"));
    EXPECT_EQ(Constants::chapterToLoad, 3);
    EXPECT_TRUE(Shown("ChapterSelection"));
    EXPECT_EQ(menu.currentPanelObject(), nullptr);
}

TEST_F(LevelSelectionTest, WalksDownToALevelPanelAndBackUp) {
    LevelSelectionListener& menu = OpenMenu();
    ToChapters();
    EXPECT_EQ(Constants::sceneToLoad, 1);
    EXPECT_FALSE(Shown("ModePanel"));
    EXPECT_TRUE(Shown("ChapterSelection"));

    Press("Chapter2Button");
    EXPECT_EQ(Constants::selectedChapter, 2);
    EXPECT_EQ(TextOf("ChapterDescriptionText").rfind("MISSION 2.\n", 0), 0u);
    Press("ChapterPlayButton");
    EXPECT_EQ(Constants::chapterToLoad, 2);
    EXPECT_FALSE(Shown("ChapterSelection"));
    EXPECT_TRUE(Shown("Chapter2Levels"));
    EXPECT_EQ(menu.currentPanelObject(), &Object("Chapter2Levels"));

    // Written after the menu opened, when only level 1 was unlocked: the press of Level6Button
    // succeeds because the handler goes by the store at that moment. A stored 6 opens levels 1 to
    // 7.
    Store("UnlockedLevels", 6);
    Press("Level6Button");
    EXPECT_TRUE(Shown("MissionsPanel"));
    ClearTrace();
    Press("Chapter2BackButton");
    EXPECT_TRUE(Traced("sound: back"));
    EXPECT_FALSE(Shown("MissionsPanel"));
    EXPECT_FALSE(Shown("Chapter2Levels"));
    EXPECT_TRUE(Shown("ChapterSelection"));
    EXPECT_EQ(menu.currentPanelObject(), nullptr);

    Press("ChaptersBackButton");
    EXPECT_FALSE(Shown("ChaptersPanel"));
    EXPECT_TRUE(Shown("ModePanel"));
}

TEST_F(LevelSelectionTest, BriefingStartsTheMissionSceneAfterItsCover) {
    OpenMenu();
    ToChapters();
    Press("Chapter1Button");
    Press("ChapterPlayButton");
    Press("Level1Button");
    ClearTrace();
    Press("MissionCloseButton");
    EXPECT_TRUE(Traced("sound: back"));
    EXPECT_FALSE(Shown("MissionsPanel"));
    Press("Level1Button");
    Press("MissionPlayButton");
    EXPECT_TRUE(Shown("LoadingPanel"));
    Wait(1.6);
    EXPECT_EQ(world().activeSceneName(), "Chapters");
    EXPECT_EQ(Constants::sceneToLoad, 1);
    EXPECT_EQ(Constants::selectedLevel, 1);
}

TEST_F(LevelSelectionTest, BackStoreAndStoryOpenTheirScreens) {
    OpenMenu();
    Press("ModeStoreButton");
    EXPECT_TRUE(Traced("open: Menus/StoreMenu"));
    EXPECT_NE(world().FindWithTag("ModeMenu"), nullptr);
    // The store covers the mode menu until it is closed.
    Press("StoreCloseButton");
    Console("wait 0.5");

    ClearTrace();
    Press("StoryButton");
    EXPECT_EQ(Constants::sceneToLoad, 3);
    EXPECT_TRUE(Traced("open: Menus/Loading"));
    // One frame is enough for the story scene, unlike the 1.5-second cover of the modes.
    Step();
    EXPECT_EQ(world().activeSceneIndex(), 3);
}

TEST_F(LevelSelectionTest, BackToTheMainMenuClosesTheSelectionMenu) {
    OpenMenu();
    Press("ModeBackButton");
    EXPECT_TRUE(Traced("sound: back"));
    EXPECT_TRUE(Traced("open: Menus/MainMenu"));
    Step();
    EXPECT_EQ(world().FindWithTag("ModeMenu"), nullptr);
    EXPECT_NE(world().FindWithTag("MainMenu"), nullptr);
}

TEST_F(LevelSelectionTest, HandsTheWeaponIconsToTheSessionRecord) {
    OpenMenu();
    // One icon per gun of the weapon table, the table's own.
    const auto& guns = plat::WeaponTable::Get();
    // A fatal check, because the loop and the [0] below index the array and would read past its
    // end if it were short.
    ASSERT_EQ(Constants::gunsImagesArray.size(), static_cast<size_t>(guns.gunCount()));
    // Guns are numbered from 1 and the array from 0, so gun 1 has its icon in slot 0.
    for (int n = 1; n <= guns.gunCount(); ++n)
        EXPECT_EQ(Constants::gunsImagesArray[static_cast<size_t>(n - 1)], guns.Find(n)->icon) << n;
    EXPECT_EQ(Constants::gunsImagesArray[0].name, "icon_pistol");
}

}  // namespace
