// The small screens around the menus: the menu scene's entry, the loading screen, the menu
// animation restart, the scroll-view snap and the legacy level grid.
#include <gtest/gtest.h>

#include "engine/render.h"
#include "engine/time.h"
#include "frontend/ScrollViewAutoScroll.h"
#include "frontend/menu_world.h"

namespace {

using EntryTest = menu_test::MenuWorld;

TEST_F(EntryTest, MenuSceneOpensTheMainMenuOrTheSelectionMenu) {
    struct Case {
        bool firstTime;
        const char* opened;
        const char* tag;
    };
    // The flag works against its name: true leads to the selection menu, false to the main menu.
    for (const Case c : {Case{false, "open: Menus/MainMenu", "MainMenu"},
                         Case{true, "open: Menus/ModeSelectionMenu", "ModeMenu"}}) {
        SCOPED_TRACE(c.opened);
        Constants::firstTime = c.firstTime;
        // Both this and the time scale are set to values the menu scene must replace, so the
        // checks for 0 and 1 cannot pass on leftovers.
        Constants::sceneToLoad = 2;
        eng::Time::SetTimeScale(0);
        ClearTrace();
        LoadScene("MainMenu");
        EXPECT_EQ(Constants::sceneToLoad, 0);
        EXPECT_EQ(eng::Time::timeScale(), 1);
        EXPECT_EQ(CountTraced("sound: mainmenu"), 1);
        EXPECT_TRUE(Traced(c.opened));
        // The trace already names the opened template, but the menu object is looked up only after
        // a frame has run.
        Step();
        EXPECT_NE(world().FindWithTag(c.tag), nullptr);
    }
}

TEST_F(EntryTest, LoadingScreenLoadsTheSceneOfThePlayMode) {
    // The order matters for the rest of the test: scene 2 is loaded last and is the one that must
    // still be active after the failed load of index 9.
    for (int index : {3, 2}) {
        Constants::sceneToLoad = index;
        Open("Menus/Loading");
        EXPECT_EQ(world().activeSceneIndex(), index);
        Step();  // the scene starts: the survival scene's wave sequencer sets its play mode
    }
    // A play mode without a scene leaves the loading screen up and says why.
    Constants::sceneToLoad = 9;
    ClearTrace();
    // The Ref follows the object's lifetime, so testing it after a frame shows whether the loading
    // screen was destroyed.
    eng::Ref<eng::GameObject> screen(Open("Menus/Loading"));
    EXPECT_TRUE(Traced("log error: no scene with index 9 in the scene list"));
    Step();
    EXPECT_TRUE(screen);
    EXPECT_EQ(world().activeSceneIndex(), 2);

    Constants::sceneToLoad = 0;
    Open("Menus/Loading");
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
}

TEST_F(EntryTest, SelectionMenuAnimationRestartsWhenItsModePanelIsShownAgain) {
    eng::GameObject* menu = Open("Menus/ModeSelectionMenu");
    auto* anim = menu->GetComponent<eng::Animator>();
    // Only the difference is checked, since opening the menu may already have counted. Leaving the
    // mode panel for the chapters and coming back must add exactly one restart.
    int before = anim->rebinds();
    Press("MissionModeButton");
    Press("ModePlayButton");
    Press("ChaptersBackButton");
    EXPECT_EQ(anim->rebinds(), before + 1);
}

class ScrollSnapTest : public menu_test::MenuWorld {
protected:
    ScrollViewAutoScroll* snap = nullptr;
    eng::RectTransform *content = nullptr, *item = nullptr;
    void SetUp() override {
        MenuWorld::SetUp();
        // The content is wider than the list, 1500 against 600, so it has room to scroll. Origin
        // keeps the default position and Item lies 450 right and 10 up, which gives one target
        // that needs no movement and one that does.
        BuildScene(R"({"objects": [{"name": "List", "components": [
            {"type": "RectTransform", "anchoredPosition": [100, -200], "sizeDelta": [600, 100]},
            {"type": "ScrollRect", "content": "@List/Content"},
            {"type": "ScrollViewAutoScroll", "scrollRect": "@List", "contentPanel": "@List/Content"}],
          "children": [{"name": "Content", "components": [
            {"type": "RectTransform", "sizeDelta": [1500, 100]}], "children": [
              {"name": "Origin", "components": [{"type": "RectTransform"}]},
              {"name": "Item", "components": [
                {"type": "RectTransform", "anchoredPosition": [450, 10]}]}]}]}]})");
        Step();
        snap = ScrollViewAutoScroll::Instance.get();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use snap
        // without a check of their own.
        ASSERT_NE(snap, nullptr);
        content = Object("Content").GetComponent<eng::RectTransform>();
        item = Object("Item").GetComponent<eng::RectTransform>();
    }
};

TEST_F(ScrollSnapTest, BringsTheItemToWhereTheContentOriginWas) {
    // Taken before the snap, because the content moves with it. The content is shifted by the
    // item's offset reversed, from (0, 0) to (-450, -10), which puts the item where the origin
    // was.
    eng::Vec2 originBefore = content->ScreenCentre();
    snap->SnapTo(&Object("Item"));
    EXPECT_EQ(content->anchoredPosition, (eng::Vec2{-450, -10}));
    EXPECT_EQ(item->ScreenCentre(), originBefore);
    // The target position does not depend on the current scroll; a relative move would add up to
    // -900 here.
    snap->SnapTo(&Object("Item"));  // already there: stays
    EXPECT_EQ(content->anchoredPosition, (eng::Vec2{-450, -10}));
}

TEST_F(ScrollSnapTest, TargetAtTheContentOriginLeavesTheContentWhereItIs) {
    snap->SnapTo(&Object("Origin"));
    EXPECT_EQ(content->anchoredPosition, (eng::Vec2{0, 0}));
    // A null target is accepted and leaves the content alone.
    snap->SnapTo(nullptr);
    EXPECT_EQ(content->anchoredPosition, (eng::Vec2{0, 0}));
}

class LevelGridTest : public menu_test::MenuWorld {
protected:
    // Looked up at each call, so it must be used only after the grid has been opened.
    eng::Button* play() { return Object("GridPlayButton").GetComponent<eng::Button>(); }
};

TEST_F(LevelGridTest, FreshStoreOpensWithOnlyLevelOnePlayable) {
    Open("Menus/LevelSelection");
    EXPECT_EQ(Stored("CurrentLevel"), 1);
    EXPECT_EQ(Stored("UnlockLevel1"), 1);
    // Having the key matters as much as its value: it is the presence of such keys that stops a
    // later opening from writing the defaults again.
    for (int n = 2; n <= 10; ++n)
        EXPECT_TRUE(store().HasKey("UnlockLevel" + std::to_string(n)) &&
                    Stored("UnlockLevel" + std::to_string(n)) == 0)
            << n;
    Press("GridLevel1Button");
    EXPECT_TRUE(play()->interactable);
    EXPECT_FALSE(Shown("GridLockImage"));
}

TEST_F(LevelGridTest, LockedLevelDisablesPlayButStillShowsThatLevel) {
    // Level 1 is left without a key on purpose. Since other unlock keys exist, the opening does
    // not unlock it, and Stored reads 0 for it.
    Store("UnlockLevel2", 1);
    Store("UnlockLevel4", 1);
    Store("CurrentLevel", 6);
    Open("Menus/LevelSelection");
    EXPECT_EQ(Stored("CurrentLevel"), 1);  // every first frame starts on level 1
    EXPECT_EQ(Stored("UnlockLevel1"), 0);  // the keys exist: nothing is reset

    Press("GridLevel4Button");
    EXPECT_EQ(Stored("CurrentLevel"), 4);
    EXPECT_TRUE(play()->interactable);
    // Pressing a locked level changes the display but not the stored choice: name and picture move
    // to level 3 while CurrentLevel stays at 4.
    Press("GridLevel3Button");
    EXPECT_EQ(Stored("CurrentLevel"), 4);
    EXPECT_FALSE(play()->interactable);
    EXPECT_TRUE(Shown("GridLockImage"));
    EXPECT_EQ(TextOf("GridLevelName"), "Level 3");
    EXPECT_EQ(Object("GridPlayButton").GetComponent<eng::Image>()->sprite.name, "grid_level_3");
}

TEST_F(LevelGridTest, PlayCoversForFourSecondsAndBackReturnsToTheGrid) {
    Open("Menus/LevelSelection");
    Press("GridLevel1Button");
    Press("GridPlayButton");
    EXPECT_TRUE(Shown("GridLoadingPanel"));
    EXPECT_FALSE(Shown("GridMenuPanel"));
    // 3.9 and then 0.2 seconds put the checks on either side of the four-second mark, at 3.9 and
    // 4.1.
    Wait(3.9);
    EXPECT_FALSE(Traced("log error: no scene named 'GamePlay' in the scene list"));
    Wait(0.2);
    // The legacy gameplay scene is not part of this game: the player gets the grid back.
    EXPECT_TRUE(Traced("log error: no scene named 'GamePlay' in the scene list"));
    EXPECT_TRUE(Shown("GridMenuPanel"));
    EXPECT_FALSE(Shown("GridLoadingPanel"));

    // Time is stopped first so that the check after Back can show it running again.
    eng::Time::SetTimeScale(0);
    Press("GridBackButton");
    EXPECT_EQ(eng::Time::timeScale(), 1);
    EXPECT_TRUE(Shown("GridMenuPanel"));
}

}  // namespace
