// The legacy selection path: mode selection, vehicle selection and the level wheel, through their
// real templates and self-wired buttons.
#include <gtest/gtest.h>

#include <climits>

#include "engine/detail/scene_loader.h"
#include "frontend/menu_world.h"
#include "state/Constants.h"

namespace {

class LegacyPathTest : public menu_test::MenuWorld {
protected:
    float WheelYaw() {
        float y = Object("Wheel").transform.localEulerAngles().y;
        return y > 180 ? y - 360 : y;
    }
    bool Locked(int icon) {
        return Object("Level" + std::to_string(icon + 1) + "Lock").activeSelf();
    }
    bool Open(const char* tag) { return world().FindWithTag(tag) != nullptr; }
    // Presses `button` on a screen (tag `from`), which opens the template `to` in its place.
    void ExpectPressMoves(const char* button, const char* from, const char* to) {
        SCOPED_TRACE(button);
        ClearTrace();
        Press(button);
        Step();
        EXPECT_TRUE(Traced(std::string("open: ") + to));
        EXPECT_FALSE(Open(from));
    }
};

TEST_F(LegacyPathTest, ModeButtonsChooseStoreAndScene) {
    struct Case {
        const char* button;
        const char* unlockKey;
        int gameMode, scene;
        const char* store;
    };
    const Case cases[] = {
        {"OneOnOne", nullptr, 0, 1, "open: Menu/StoreMenu1v1"},
        {"TagTeam", "UnlockModeTT", 2, 2, "open: Menu/StoreMenuTT"},
        {"RoyalRumble", "UnlockModeRR", 3, 3, "open: Menu/StoreMenuRR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        world().Clear();
        store().ResetInMemory();
        Constants::sceneToLoad = 0;
        if (c.unlockKey) Store(c.unlockKey, 1);
        menu_test::MenuWorld::Open("Menu/GameModeSelection");
        ClearTrace();
        Press(c.button);
        Step();
        EXPECT_EQ(Stored("GameMode"), c.gameMode);
        EXPECT_EQ(Stored("scene"), c.scene);
        EXPECT_EQ(Constants::sceneToLoad, c.scene);
        EXPECT_TRUE(Traced(c.store));
        EXPECT_FALSE(Open("GameModeSelection"));
        EXPECT_TRUE(Open("VahicleSelection"));  // every store is a vehicle store with a way back
    }
}

TEST_F(LegacyPathTest, LockedModeShowsItsMessageForTwoSecondsAfterTheLastTap) {
    menu_test::MenuWorld::Open("Menu/GameModeSelection");
    EXPECT_FALSE(Shown("DialogPanel"));
    Press("TagTeam");
    EXPECT_TRUE(Shown("DialogPanel"));
    EXPECT_EQ(TextOf("DialogText"),
              "Unlock All Enemy Characters of One-On-One Mode to Unlock TagTeam Mode");
    Wait(1.5);
    Press("TagTeam");  // restarts the message
    Wait(1.5);
    EXPECT_TRUE(Shown("DialogPanel"));
    Wait(0.6);
    EXPECT_FALSE(Shown("DialogPanel"));
    Press("RoyalRumble");
    EXPECT_EQ(TextOf("DialogText"), "Unlock All Teams of Tag-Team Mode to Unlock RoyalRumble Mode");
    EXPECT_FALSE(store().HasKey("GameMode"));
    EXPECT_TRUE(Open("GameModeSelection"));
}

TEST_F(LegacyPathTest, UnknownButtonNamesWarnAndDoNothing) {
    menu_test::MenuWorld::Open("Menu/GameModeSelection");
    auto printed = Console("call GameModeSelectionListener.OnClick \"Sideways\"");
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(Traced("log warning: GameModeSelectionListener: no action for button 'Sideways'"));
    Press("NextButton");
    Step();
    EXPECT_TRUE(Open("GameModeSelection"));
    EXPECT_FALSE(store().HasKey("GameMode"));
}

TEST_F(LegacyPathTest, HighlighterMovesOntoTheStoredModesPicture) {
    Store("GameMode", 3);  // "BoatScene": the third picture
    menu_test::MenuWorld::Open("Menu/GameModeSelection");
    auto* frame = Object("ModeHighlighter").GetComponent<eng::RectTransform>();
    auto* boat = Object("BoatScene").GetComponent<eng::RectTransform>();
    ASSERT_TRUE(frame && boat);
    EXPECT_NE(frame->ScreenCentre(), boat->ScreenCentre());
    Press("NextButton");
    EXPECT_EQ(frame->ScreenCentre(), boat->ScreenCentre());
    Store("GameMode", 1);  // "JungleScene": no picture carries it, nothing moves
    Press("NextButton");
    EXPECT_EQ(frame->ScreenCentre(), boat->ScreenCentre());
}

TEST_F(LegacyPathTest, VehicleSelectionRoundTrip) {
    // The selection screen's vehicle handler opens the path and closes the selection screen. The
    // path has no game at its end (its level wheel loads nothing), so the selection screen does
    // not show its button to the player.
    menu_test::MenuWorld::Open("Menus/ModeSelectionMenu");
    EXPECT_FALSE(Shown("VehicleButton"));
    ClearTrace();
    Console("call LevelSelectionListener.InitializeMenu");
    Step();
    EXPECT_TRUE(Traced("open: Menu/VahicleSelectionSky"));
    EXPECT_FALSE(Open("ModeMenu"));
    EXPECT_TRUE(Shown("DirtBike"));
    Press("right");
    EXPECT_FALSE(Shown("DirtBike"));
    EXPECT_TRUE(Shown("DesertBike"));
    Press("left");
    Press("left");
    EXPECT_TRUE(Shown("ArmyBike"));

    ExpectPressMoves("back", "VahicleSelection", "Menu/GameModeSelection");
    ExpectPressMoves("BackButton", "GameModeSelection", "Menu/MainMenu");
    EXPECT_TRUE(Open("MainMenu"));  // the legacy main menu is the game's own
}

TEST_F(LegacyPathTest, PlayOpensTheWheelAfterReleasingCachedTemplates) {
    menu_test::MenuWorld::Open("Menu/VahicleSelectionSky");
    EXPECT_GT(eng::SceneBuilder::CachedTemplateCount(), 0u);
    ClearTrace();
    Press("play");
    EXPECT_TRUE(Traced("open: Menu/LevelSelectionSky"));
    EXPECT_EQ(eng::SceneBuilder::CachedTemplateCount(), 1u);  // only the wheel, read again
    Step();
    EXPECT_EQ(world().Find("DirtBike"), nullptr);
    Press("back");
    Step();
    EXPECT_TRUE(Open("GameModeSelection"));
}

TEST_F(LegacyPathTest, WheelTurnsToTheStoredLevelAndUnlocksUpToTheStoredCount) {
    struct Case {
        int current, unlocked;  // -1: absent
        int storedCurrent, storedUnlocked;
        float yaw;
        int lastOpen;
    };
    const Case cases[] = {
        {-1, -1, 1, 0, -16, 0},  // a fresh store
        {2, 3, 2, 3, -1, 3},
        {5, 20, 5, 11, 44, 11},  // lowered to 11: every icon open
        {1, 11, 1, 11, -16, 11},
        {27, 0, 27, 0, 14, 0},  // 374 degrees: a whole turn and 14
        // Levels no wheel reaches: the same arithmetic, without overflowing.
        {143165579, 0, 143165579, 0, 134, 0},
        {INT32_MAX, 0, INT32_MAX, 0, 74, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.unlocked));
        world().Clear();
        store().ResetInMemory();
        if (c.current >= 0) Store("CurrentLevelSky", c.current);
        if (c.unlocked >= 0) Store("UnlockedLevelsSky", c.unlocked);
        menu_test::MenuWorld::Open("Menu/LevelSelectionSky");
        EXPECT_EQ(Stored("CurrentLevelSky"), c.storedCurrent);
        EXPECT_EQ(Stored("UnlockedLevelsSky"), c.storedUnlocked);
        EXPECT_NEAR(WheelYaw(), c.yaw, 1e-3);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(Locked(i), i > c.lastOpen) << "icon " << i;
    }
}

TEST_F(LegacyPathTest, ShortWheelIsUnlockedAsFarAsItGoesWithAWarning) {
    Store("UnlockedLevelsSky", 9);
    BuildScene(R"({"objects": [
      {"name": "A", "children": [{"name": "ALock"}]},
      {"name": "B", "children": [{"name": "BLock"}]},
      {"name": "ShortWheel", "components": [{"type": "LevelManagerSky", "lockArray": ["@A", "@B"]}]}
    ]})");
    Step();
    EXPECT_FALSE(Object("ALock").activeSelf());
    EXPECT_FALSE(Object("BLock").activeSelf());
    EXPECT_TRUE(Traced("log warning: LevelManagerSky: 2 level icons, too few to unlock 10"));
}

}  // namespace
