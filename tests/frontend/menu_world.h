// A world for the front-end screens: a fresh session record and store, the named-sound registry
// with the game's named sounds, and helpers to open a menu template and click its buttons by name.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui.h"
#include "engine/world.h"
#include "frontend/MissionsPanelScript.h"
#include "state/Constants.h"
#include "support/test_world.h"

namespace menu_test {

class MenuWorld : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Constants::ResetToInitial();
        MissionsPanelScript::ForgetBonusTable();
        BuildScene(R"({"objects": [{"name": "AudioManager", "components": [{"type": "AudioManager",
            "sounds": [
              {"name": "buttonclick", "clip": "buttonclick", "volume": 0.8},
              {"name": "back", "clip": "back", "volume": 0.8},
              {"name": "clickbutton", "clip": "clickbutton", "volume": 0.8},
              {"name": "extrabutton", "clip": "extrabutton", "volume": 0.8},
              {"name": "wavestarted", "clip": "wavestarted"},
              {"name": "waveended", "clip": "waveended"},
              {"name": "healthup", "clip": "healthup"},
              {"name": "objective", "clip": "objective"},
              {"name": "objectivecomplete", "clip": "objectivecomplete"},
              {"name": "mainmenu", "clip": "mainmenu", "volume": 0.5, "loop": true}]}]}]})");
        Step();
        ClearTrace();
    }

    // Opens a menu template and runs one frame, so its first-frame step has run.
    eng::GameObject* Open(std::string_view path) {
        eng::GameObject* root = eng::Instantiate(path);
        EXPECT_NE(root, nullptr) << "template " << path;
        Step();
        return root;
    }

    // Opens a menu template and returns the screen script it brings (its Screen::Instance).
    template <class Screen>
    Screen& OpenScreen(std::string_view path) {
        Open(path);
        Screen* screen = Screen::Instance.get();
        EXPECT_NE(screen, nullptr) << path;
        return *screen;
    }

    // Clicks the first active button named `name`, as the console's `press` does.
    void Press(std::string_view name) {
        auto printed = Console("press " + std::string(name));
        for (auto& line : printed)
            ADD_FAILURE() << line;
    }

    // The object named `name`, active or not; fails the test when there is none.
    eng::GameObject& Object(std::string_view name) {
        eng::GameObject* o = world().FindIncludingInactive(name);
        if (!o) {
            ADD_FAILURE() << "no object " << name;
            static eng::GameObject none("none");
            return none;
        }
        return *o;
    }
    bool Shown(std::string_view name) { return Object(name).activeInHierarchy(); }
    std::string TextOf(std::string_view name) {
        eng::Text* t = eng::FirstTextInHierarchy(Object(name));
        return t ? t->text : "<no text>";
    }

    // After an end screen's MENU: the loading cover for two seconds, then the main menu's scene.
    void ExpectLoadingCoverThenMainMenu() {
        EXPECT_EQ(Constants::sceneToLoad, 0);
        EXPECT_FALSE(Constants::firstTime);
        EXPECT_TRUE(Shown("LoadingPanel"));
        Wait(1.9);
        EXPECT_EQ(world().activeSceneIndex(), -1);
        Wait(0.2);
        EXPECT_EQ(world().activeSceneName(), "MainMenu");
    }

    int Stored(std::string_view key) { return store().GetInt(key); }
    void Store(std::string_view key, int value) { store().SetInt(key, value); }
};

}  // namespace menu_test
