// The clear screen: the campaign step and the bonus when it opens, and its next, restart and menu
// buttons.
#include <gtest/gtest.h>

#include "engine/time.h"
#include "frontend/LevelSelectionListener.h"
#include "frontend/menu_world.h"
#include "mission/LevelClearMenuScript.h"

namespace {

class LevelClearTest : public menu_test::MenuWorld {
protected:
    // A briefing panel has been created in this process, as on the way into every mission.
    void KnowTheBonusTable() {
        Open("Menus/ModeSelectionMenu");
        world().Destroy(world().FindWithTag("ModeMenu"));
        Step();
    }
    // The clear screen of mission level `level`, reached from the selection screen.
    void Clear(int level, int current, int unlocked, int cash = 3000) {
        Constants::sceneToLoad = 1;
        Constants::selectedLevel = level;
        Store("CurrentLevel", current);
        Store("UnlockedLevels", unlocked);
        Store("TotalCash", cash);
        ClearTrace();
        Open("Menus/LevelClearMenu");
    }
};

TEST_F(LevelClearTest, ClearingTheFrontierUnlocksTheNextLevelAndPaysItsBonus) {
    KnowTheBonusTable();
    for (int n : {1, 2, 5, 13, 19, 20}) {
        SCOPED_TRACE("level " + std::to_string(n));
        Clear(n, n, n - 1);
        EXPECT_EQ(Stored("UnlockedLevels"), n);
        EXPECT_EQ(Stored("CurrentLevel"), n + 1);
        EXPECT_EQ(Stored("TotalCash"), 3000 + 400 + 50 * (n - 1));
        EXPECT_EQ(TextOf("BonusCashText"), std::to_string(400 + 50 * (n - 1)));
        EXPECT_TRUE(Traced("log error: Current Level  " + std::to_string(n)));
        EXPECT_TRUE(Traced("log error: Unlockedd Level  " + std::to_string(n - 1)));
        world().Destroy(world().FindWithTag("ClearMenu"));
        Step();
    }
}

TEST_F(LevelClearTest, TheBonusStopsAtTheLargestBalance) {
    KnowTheBonusTable();
    Clear(3, 3, 2, 2147483400);  // its bonus is 500
    EXPECT_EQ(Stored("TotalCash"), 2147483647);
}

TEST_F(LevelClearTest, ReplayingAnEarlierLevelPaysAgainAndUnlocksNothing) {
    KnowTheBonusTable();
    Clear(2, 2, 6, 100);
    EXPECT_EQ(Stored("UnlockedLevels"), 6);
    EXPECT_EQ(Stored("CurrentLevel"), 2);
    EXPECT_EQ(Stored("TotalCash"), 550);
}

TEST_F(LevelClearTest, NextAfterAReplayPlaysOnWithoutMovingTheFrontier) {
    KnowTheBonusTable();
    // Levels 1 to 3 cleared; level 3 replayed from the selection screen.
    Constants::chapterToLoad = 1;
    Clear(3, 3, 3);
    EXPECT_EQ(Stored("CurrentLevel"), 3);
    Press("NextLevelButton");
    EXPECT_EQ(Constants::selectedLevel, 4);
    Step();
    EXPECT_EQ(world().activeSceneName(), "Chapters");
    // Level 4 cleared: "CurrentLevel" is still 3, so nothing more is unlocked.
    Clear(4, Stored("CurrentLevel"), Stored("UnlockedLevels"));
    EXPECT_EQ(Stored("UnlockedLevels"), 3);
    EXPECT_EQ(Stored("CurrentLevel"), 3);
    EXPECT_EQ(Stored("TotalCash"), 3000 + 550);
}

TEST_F(LevelClearTest, ClearingAgainAfterARestartPaysAgainAndUnlocksNothing) {
    KnowTheBonusTable();
    // Level 4 cleared from the frontier: "CurrentLevel" names level 5 from now on.
    Clear(4, 4, 3, 0);
    EXPECT_EQ(Stored("CurrentLevel"), 5);
    Press("ClearRestartButton");
    Step();
    EXPECT_EQ(Constants::selectedLevel, 4);
    // The replayed level 4 is cleared again: paid again, level 5 is still the frontier.
    Clear(4, Stored("CurrentLevel"), Stored("UnlockedLevels"), Stored("TotalCash"));
    EXPECT_EQ(Stored("UnlockedLevels"), 4);
    EXPECT_EQ(Stored("CurrentLevel"), 5);
    EXPECT_EQ(Stored("TotalCash"), 550 + 550);
    // Its next button then plays level 5, the frontier, whose clear unlocks level 6.
    Constants::chapterToLoad = 1;
    Press("NextLevelButton");
    Step();
    Clear(Constants::selectedLevel, Stored("CurrentLevel"), Stored("UnlockedLevels"),
          Stored("TotalCash"));
    EXPECT_EQ(Stored("UnlockedLevels"), 5);
    EXPECT_EQ(Stored("CurrentLevel"), 6);
}

TEST_F(LevelClearTest, NextPlaysTheFollowingLevelInItsChapter) {
    struct Case {
        int from, chapterBefore, to, chapter;
    };
    const Case cases[] = {{1, 1, 2, 1},   {3, 1, 4, 1},   {4, 1, 5, 1},   {4, 3, 5, 3},
                          {5, 1, 6, 2},   {9, 2, 10, 2},  {10, 2, 11, 3}, {14, 3, 15, 3},
                          {15, 3, 16, 4}, {18, 4, 19, 4}, {19, 4, 20, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("next from level " + std::to_string(c.from));
        Constants::chapterToLoad = c.chapterBefore;
        Constants::firstTime = false;
        Clear(c.from, c.from, c.from - 1);
        Press("NextLevelButton");
        EXPECT_EQ(Constants::selectedLevel, c.to);
        EXPECT_EQ(Constants::chapterToLoad, c.chapter);
        EXPECT_EQ(Constants::sceneToLoad, 1);
        EXPECT_TRUE(Constants::firstTime);
        EXPECT_EQ(Stored("CurrentLevel"), c.from + 1);  // next writes no key
        Step();
        EXPECT_EQ(world().activeSceneName(), "Chapters");
    }
}

// After the last level the campaign-complete screen opens over the clear screen and leads on:
// to survival, or to the main menu (also by the back key); a second call opens no second one.
TEST_F(LevelClearTest, NextAfterTheLastLevelOpensTheCampaignCompleteScreen) {
    for (const char* way : {"CampaignSurvivalButton", "CampaignMenuButton", "escape"}) {
        SCOPED_TRACE(way);
        KnowTheBonusTable();
        Constants::chapterToLoad = 4;
        Constants::sceneToLoad = 1;
        Clear(20, 20, 19);
        Press("NextLevelButton");
        Step();
        Console("call LevelClearMenuScript.Next");  // the screen now covers the button
        Step();
        EXPECT_EQ(world().FindAllWithTag("CampaignComplete").size(), 1u);
        EXPECT_TRUE(Traced("log info: campaign complete"));
        EXPECT_EQ(Constants::selectedLevel, 20);
        EXPECT_EQ(TextOf("CampaignCashText"), std::to_string(Stored("TotalCash")));
        if (std::string(way) == "escape")
            Console("key escape\nframes 1");
        else
            Press(way);
        Wait(2.1);
        const bool survival = std::string(way) == "CampaignSurvivalButton";
        EXPECT_EQ(world().activeSceneName(), survival ? "Survival" : "MainMenu");
        EXPECT_EQ(Constants::sceneToLoad, survival ? 2 : 0);
        EXPECT_FALSE(Constants::firstTime);
        LoadScene("MainMenu");
    }
}

TEST_F(LevelClearTest, OutsideMissionModeTheCampaignStepsButNothingIsPaid) {
    KnowTheBonusTable();
    Clear(1, 1, 0);
    world().Destroy(world().FindWithTag("ClearMenu"));
    Step();
    Constants::sceneToLoad = 2;
    Open("Menus/LevelClearMenu");
    EXPECT_EQ(Stored("UnlockedLevels"), 2);  // 1 < 2: the step runs in every mode
    EXPECT_EQ(Stored("CurrentLevel"), 3);
    EXPECT_EQ(Stored("TotalCash"), 3400);
}

TEST_F(LevelClearTest, WithoutABriefingInThisProcessNothingIsPaid) {
    Clear(3, 3, 2);
    EXPECT_EQ(Stored("UnlockedLevels"), 3);
    EXPECT_EQ(Stored("TotalCash"), 3000);
    EXPECT_EQ(TextOf("BonusCashText"), "0");
}

TEST_F(LevelClearTest, MenuCoversForTwoSecondsThenLoadsTheMenuScene) {
    Constants::firstTime = true;
    Clear(1, 1, 0);
    Press("ClearMenuButton");
    ExpectLoadingCoverThenMainMenu();
    Step();
    EXPECT_NE(world().FindWithTag("MainMenu"), nullptr);  // firstTime is false
}

TEST_F(LevelClearTest, RestartReplaysTheSceneOfTheRunningMode) {
    Clear(1, 1, 0);
    Constants::sceneToLoad = 3;
    Press("ClearRestartButton");
    EXPECT_TRUE(Traced("open: Menus/Loading"));
    Step();
    EXPECT_EQ(world().activeSceneIndex(), 3);
    EXPECT_EQ(world().FindWithTag("ClearMenu"), nullptr);
}

}  // namespace
