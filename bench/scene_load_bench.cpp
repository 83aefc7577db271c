// Loading a real scene: every object, component and field of the file built again, the way a
// scene change does it (the previous scene destroyed, the new one built and its first frame run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "platform/LevelNavigation.h"
#include "state/Constants.h"

namespace {

// The runtime on a scratch data folder, for one benchmark.
struct ScratchRuntime {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brastion-bench-" + std::to_string(::getpid()));
    bool started = false;
    ScratchRuntime() {
        std::filesystem::remove_all(dir);
        eng::RuntimeOptions o;
        o.dataDir = dir;
        o.traceSink = [](std::string_view) {};
        started = eng::Runtime::Start(o);
    }
    ~ScratchRuntime() {
        if (started) eng::Runtime::Stop();
        std::filesystem::remove_all(dir);
    }
};

void BM_LoadScene(benchmark::State& state, const char* name) {
    ScratchRuntime runtime;
    if (!runtime.started) {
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
}
// A mission level started as the selection screen starts it: the level built, its first frame
// run and its navigation mesh made, as its enemies' first path asks for it ("baked" 1: loaded
// from assets/navmesh/).
// BM_LoadLevel/L/0 builds the mesh instead, as every level did before meshes were baked.
void BM_LoadLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    plat::LevelNavigation::UseBaked(state.range(1) != 0);
    ScratchRuntime runtime;
    if (!runtime.started) {
        state.SkipWithError("the runtime did not start");
        return;
    }
    eng::World& w = eng::World::Get();
    const int chapters = w.SceneIndex("Chapters");
    for (auto _ : state) {
        Constants::ResetToInitial();
        Constants::selectedLevel = level;
        Constants::chapterToLoad = (level - 1) / 5 + 1;
        Constants::sceneToLoad = 1;
        if (!w.LoadSceneNow(chapters)) {
            state.SkipWithError("the level did not load");
            break;
        }
        w.RunFrame(1.0f / 60);
        if (!plat::LevelNavigation::Get()) {
            state.SkipWithError("the level has no navigation mesh");
            break;
        }
    }
    state.counters["baked"] = plat::LevelNavigation::CurrentWasBaked();
    plat::LevelNavigation::UseBaked(true);
}
BENCHMARK(BM_LoadLevel)
    ->ArgsProduct({{1, 10, 20}, {1, 0}})
    ->ArgNames({"level", "baked"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_LoadScene, MainMenu, "MainMenu")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, Chapters, "Chapters")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, Story, "Story")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
