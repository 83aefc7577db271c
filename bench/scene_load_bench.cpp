// Loading a real scene: every object, component and field of the file built again, the way a
// scene change does it (the previous scene destroyed, the new one built and its first frame run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/world.h"

namespace {

void BM_LoadScene(benchmark::State& state, const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("brastion-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    eng::RuntimeOptions o;
    o.dataDir = dir;
    o.traceSink = [](std::string_view) {};
    if (!eng::Runtime::Start(o)) {
        state.SkipWithError("the runtime did not start");
        return;
    }
    eng::World& w = eng::World::Get();
    int index = w.SceneIndex(name);
    if (index < 0 || !w.LoadSceneNow(index)) {
        state.SkipWithError("the scene did not load");
    } else {
        for (auto _ : state) {
            if (!w.LoadSceneNow(index)) {
                state.SkipWithError("the scene did not load");
                break;
            }
            w.RunFrame(1.0f / 60);
        }
        state.counters["objects"] = static_cast<double>(w.AllObjects().size());
    }
    eng::Runtime::Stop();
    std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_LoadScene, MainMenu, "MainMenu")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, Chapters, "Chapters")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, Story, "Story")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
