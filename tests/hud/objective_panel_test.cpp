// The HUD's objective panel: the rows of the objectives a level asks for, what is left of each,
// and the message, sound and log line of every step, read from the session record the
// objective reports count down.
#include <gtest/gtest.h>

#include "frontend/menu_world.h"
#include "state/Constants.h"

namespace {

class ObjectivePanelTest : public menu_test::MenuWorld {
protected:
    // The HUD of a mission whose controller has counted the level and preset the chapter's
    // objectives: each kind's count, met flags for the kinds not asked for.
    void Start(int enemies, int targets, int hostages, int intel, bool needTargets,
               bool needHostages, bool needIntel, int mode = 1) {
        Constants::sceneToLoad = mode;
        Constants::selectedLevel = 17;
        Constants::enemiesLeft = enemies;
        Constants::targetsToDestroy = targets;
        Constants::hostagesLeft = hostages;
        Constants::pickableItems[16] = intel;
        Constants::allEnemiesDead = false;
        Constants::allTargetsDestroyed = !needTargets;
        Constants::allHostagesSaved = !needHostages;
        Constants::allPickupsCollected = !needIntel;
        BuildScene(R"({"objects": [{"name": "HUD", "template": "Menus/HudMenu"}]})");
        Step();
        ClearTrace();
    }
};

TEST_F(ObjectivePanelTest, ShowsARowForEachObjectiveTheLevelAsksFor) {
    Start(9, 3, 0, 0, true, false, false);
    EXPECT_TRUE(Shown("ObjectiveEnemies"));
    EXPECT_TRUE(Shown("ObjectiveTargets"));
    EXPECT_FALSE(Shown("ObjectiveHostages"));
    EXPECT_FALSE(Shown("ObjectiveIntel"));
    EXPECT_FALSE(Shown("ObjectiveWave")) << "the heading row is survival's";
    EXPECT_EQ(TextOf("ObjectiveEnemies"), "Enemies left: 9");
    EXPECT_EQ(TextOf("ObjectiveTargets"), "Targets left: 3");
    // The rows stack from the panel's top, with no gap where a hidden row would be.
    auto y = [&](const char* row) {
        return Object(row).GetComponent<eng::RectTransform>()->ScreenCentre().y;
    };
    EXPECT_GT(y("ObjectiveEnemies"), y("ObjectiveTargets"));
    EXPECT_FLOAT_EQ(y("ObjectiveEnemies") - y("ObjectiveTargets"), 26);
}

TEST_F(ObjectivePanelTest, SaysEachStepAndEachObjectiveMetWithASound) {
    Start(4, 0, 2, 2, false, true, true);
    struct Step {
        void (*change)();
        const char* message;  // also the log line "message: <text>"
        const char* sound;
        const char* row;
        const char* rowText;
    } steps[] = {
        {[] { Constants::pickableItems[16] = 1; }, "Intel collected: 1 left", "objective",
         "ObjectiveIntel", "Intel left: 1"},
        {[] { Constants::hostagesLeft = 1; }, "Hostage rescued: 1 left", "objective",
         "ObjectiveHostages", "Hostages left: 1"},
        {[] {
             Constants::pickableItems[16] = 0;
             Constants::allPickupsCollected = true;
         },
         "All intel collected", "objectivecomplete", "ObjectiveIntel", "Intel: done"},
        // Enemy kills count down silently (the weapon readout confirms each kill) ...
        {[] { Constants::enemiesLeft = 3; }, nullptr, nullptr, "ObjectiveEnemies",
         "Enemies left: 3"},
        // ... and a rescue that meets the enemy objective too says both; the count never
        // shows below 0.
        {[] {
             Constants::hostagesLeft = 0;
             Constants::enemiesLeft = -99;
             Constants::allHostagesSaved = Constants::allEnemiesDead = true;
         },
         "Mission complete", "objectivecomplete", "ObjectiveEnemies", "Enemies: done"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.rowText);
        ClearTrace();
        s.change();
        MenuWorld::Step();
        EXPECT_EQ(TextOf(s.row), s.rowText);
        if (!s.message) {
            for (const std::string& line : trace())
                EXPECT_EQ(line.find("message"), std::string::npos) << line;
            EXPECT_FALSE(Traced("sound: objective"));
            continue;
        }
        EXPECT_EQ(TextOf("ObjectiveMessage"), s.message);
        EXPECT_TRUE(Traced(std::string("log info: message: ") + s.message));
        EXPECT_EQ(CountTraced(std::string("sound: ") + s.sound), 1);
    }
    EXPECT_TRUE(Traced("log info: message: All hostages rescued"));
    EXPECT_TRUE(Traced("log info: message: All enemies down"));
    // The line clears after its time; nothing more is said.
    ClearTrace();
    Wait(3.1);
    EXPECT_EQ(TextOf("ObjectiveMessage"), "");
    EXPECT_TRUE(trace().empty());
}

// A kind the chapter does not ask for has no row, yet each step of it is said (without a count)
// with the step's sound, and never makes the mission complete.
TEST_F(ObjectivePanelTest, AStepOfAnObjectiveNotAskedForIsStillSaid) {
    Start(4, 2, 0, 2, false, false, false);
    EXPECT_FALSE(Shown("ObjectiveTargets"));
    EXPECT_FALSE(Shown("ObjectiveIntel"));
    const struct {
        void (*change)();
        const char* message;
    } steps[] = {
        {[] { Constants::targetsToDestroy = 1; }, "Target destroyed"},
        {[] { Constants::pickableItems[16] = 1; }, "Intel collected"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.message);
        ClearTrace();
        s.change();
        Step();
        EXPECT_EQ(TextOf("ObjectiveMessage"), s.message);
        EXPECT_TRUE(Traced(std::string("log info: message: ") + s.message));
        EXPECT_EQ(CountTraced("sound: objective"), 1);
        EXPECT_FALSE(Traced("log info: message: Mission complete"));
    }
    EXPECT_FALSE(Shown("ObjectiveTargets"));
    EXPECT_EQ(TextOf("ObjectiveEnemies"), "Enemies left: 4");
}

// Survival's rows are its wave's, given by the wave sequencer's panel: the mission objectives in
// the record show nothing.
TEST_F(ObjectivePanelTest, SurvivalShowsNoMissionObjectives) {
    Start(5, 1, 1, 1, true, true, true, /*mode=*/2);
    for (const char* row : {"ObjectiveWave", "ObjectiveEnemies", "ObjectiveTargets",
                            "ObjectiveHostages", "ObjectiveIntel"})
        EXPECT_FALSE(Shown(row)) << row;
    Constants::enemiesLeft = 0;
    Constants::allEnemiesDead = true;
    Step();
    EXPECT_EQ(TextOf("ObjectiveMessage"), "");
}

}  // namespace
