// Boots the runtime headless on a fresh temporary data folder, with a fixed frame time and seed,
// and records the trace. Builds scenes from JSON text or loads the real ones.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console.h"
#include "engine/detail/scene_loader.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/world.h"

namespace testing_support {

class TestWorld : public ::testing::Test {
protected:
    static constexpr int kFps = 60;

    void SetUp() override {
        dataDir_ =
            std::filesystem::temp_directory_path() /
            ("brastion-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(dataDir_);
        eng::World::Get().Clear();
        eng::ProgressStore::Get().Close();
        eng::ProgressStore::Get().ResetInMemory();
        eng::Trace::ClearRecorded();
        eng::Trace::SetRecording(true);
        eng::RuntimeOptions o;
        o.dataDir = dataDir_;
        o.seed = 1;
        eng::Runtime::Start(o);
    }

    void TearDown() override {
        eng::Runtime::Stop();
        eng::ProgressStore::Get().ResetInMemory();
        std::filesystem::remove_all(dataDir_);
    }

    eng::World& world() { return eng::World::Get(); }
    eng::ProgressStore& store() { return eng::ProgressStore::Get(); }

    // Builds a scene from text; fails the test with the loader's reason when it is refused.
    void BuildScene(std::string_view json) {
        std::string error;
        ASSERT_TRUE(eng::SceneBuilder::BuildSceneText(json, "test scene", &error)) << error;
    }
    // Loads a real scene from assets/ by name and runs one frame, as the console's `load` does.
    void LoadScene(std::string_view name) {
        int index = world().SceneIndex(name);
        ASSERT_GE(index, 0) << "no scene " << name;
        ASSERT_TRUE(world().LoadSceneNow(index));
        Step();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world().RunFrame(1.0f / kFps);
    }
    // Runs frames until `seconds` of real time have passed (game time follows the time scale).
    void Wait(double seconds) { Step(static_cast<int>(std::ceil(seconds * kFps - 1e-9))); }

    // Runs console lines as `brastion run` would; returns what they printed (trace excluded).
    std::vector<std::string> Console(std::string_view script) {
        std::vector<std::string> printed;
        eng::Console::Context ctx;
        ctx.fps = kFps;
        ctx.out = [&](std::string_view s) { printed.emplace_back(s); };
        size_t start = 0;
        while (start <= script.size()) {
            size_t end = script.find('\n', start);
            std::string_view line = script.substr(start, end - start);
            std::string error;
            ++ctx.line;
            EXPECT_TRUE(eng::Console::RunLine(line, ctx, error))
                << "line " << ctx.line << ": " << error;
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        return printed;
    }

    // Trace events since the last clear (no time stamps): "log info: ...", "sound: ...".
    const std::vector<std::string>& trace() { return eng::Trace::Recorded(); }
    void ClearTrace() { eng::Trace::ClearRecorded(); }
    bool Traced(std::string_view event) {
        auto& t = trace();
        return std::find(t.begin(), t.end(), event) != t.end();
    }
    int CountTraced(std::string_view event) {
        auto& t = trace();
        return static_cast<int>(std::count(t.begin(), t.end(), event));
    }

    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    std::filesystem::path dataDir_;
    static inline int counter_ = 0;
};

}  // namespace testing_support
