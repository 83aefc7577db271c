// A test world for mission play: a fresh session record, and stand-ins for the clear and fail
// screens while their real templates do not exist yet.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/detail/scene_loader.h"
#include "engine/time.h"
#include "mission/GameManager.h"
#include "state/Constants.h"
#include "support/test_world.h"

namespace mission_test {

class MissionWorld : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Constants::ResetToInitial();
        StandIn("Menus/LevelClearMenu", "ClearMenu");
        StandIn("Menus/LevelFailMenu", "FailedMenu");
    }

    void TearDown() override {
        eng::Time::SetTimeScale(1);
        TestWorld::TearDown();
    }

    // Starts a mission level as the selection screen does, and runs its first frame.
    void StartMission(int level, int chapter) {
        Constants::selectedLevel = level;
        Constants::chapterToLoad = chapter;
        Constants::sceneToLoad = 1;
        LoadScene("Chapters");
    }

    GameManager* manager() { return GameManager::Instance.get(); }

    int Opened(const std::string& templatePath) { return CountTraced("open: " + templatePath); }

    // Position of `event` in the trace, or -1.
    int IndexOf(std::string_view event) {
        auto& t = trace();
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] == event) return static_cast<int>(i);
        return -1;
    }

private:
    static void StandIn(const std::string& path, const std::string& tag) {
        auto file = eng::AssetsDir() / "templates" / (path + ".json");
        if (std::filesystem::exists(file)) return;  // the real screen is there: use it
        eng::SceneBuilder::DefineTemplate(
            path, R"({"name": "StandIn", "tag": ")" + tag + R"(", "components": []})");
    }
};

}  // namespace mission_test
