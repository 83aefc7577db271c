// Frame time of the 3D view: the heaviest mission level (level 20: the largest yard, the most
// enemies, every kind of target) seen from the player's spawn, drawn offscreen at 1280 x 720 at
// each quality level, with an explosion's fireball, smoke and flash playing in view. The time per
// iteration is the time of one drawn frame ("ms per frame"; "fps" is its inverse). Needs a
// display: `./run bench` runs it under xvfb-run, on Mesa's software renderer where there is no GPU.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/desktop/picture.h"
#include "engine/desktop/scene_view.h"
#include "engine/gameobject.h"
#include "engine/render.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "state/Constants.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kHeaviestLevel = 20;

// One GL context, runtime and loaded mission for every run of the benchmark.
struct Mission {
    eng::desktop::Offscreen target;
    std::unique_ptr<eng::desktop::SceneView> view;
    fs::path dataDir;
    std::string error;
    bool ready = false;

    Mission() {
        if (!target.Open(kWidth, kHeight, error)) return;
        std::string tmpl = (fs::temp_directory_path() / "render-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dataDir = tmpl;
        eng::RuntimeOptions o;
        o.dataDir = dataDir;
        o.seed = 1;
        if (!eng::Runtime::Start(o, &error)) return;
        Constants::selectedLevel = kHeaviestLevel;
        Constants::chapterToLoad = 4;
        Constants::sceneToLoad = 1;
        int chapters = eng::World::Get().SceneIndex("Chapters");
        if (chapters < 0 || !eng::World::Get().LoadSceneNow(chapters)) {
            error = "the Chapters scene did not load";
            return;
        }
        for (int i = 0; i < 3; ++i)
            eng::World::Get().RunFrame(1.0f / 60);
        // An explosion in the middle of the yard, in view of the spawn.
        eng::Vec3 ahead{0, 1, 0};
        for (const char* effect : {"Destructibles/Fireball", "Destructibles/Smoke",
                                   "Destructibles/FlashLight", "Effects/LargeExplosion"})
            eng::World::Get().Instantiate(eng::TemplateRef{effect}, ahead, eng::Quat::Identity());
        eng::World::Get().RunFrame(1.0f / 60);
        view = std::make_unique<eng::desktop::SceneView>();
        ready = view->ready() && eng::Camera::main();
        if (!ready) error = "no camera in the mission, or the shaders did not build";
    }
    ~Mission() {
        view.reset();
        eng::Runtime::Stop();
        if (!dataDir.empty()) fs::remove_all(dataDir);
    }
};

Mission& TheMission() {
    static Mission m;
    return m;
}

void BM_HeaviestLevelFrame(benchmark::State& state) {
    Mission& m = TheMission();
    if (!m.ready) {
        state.SkipWithError(("no offscreen drawing here: " + m.error).c_str());
        return;
    }
    const int quality = static_cast<int>(state.range(0));
    eng::QualitySettings::SetLevel(quality);
    m.target.Bind();
    m.view->Draw(kWidth, kHeight);  // warm: the shadow map of this level is made
    m.target.Finish();
    for (auto _ : state) {
        m.target.Bind();
        m.view->Draw(kWidth, kHeight);
        m.target.Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(quality == 0 ? "low" : quality == 1 ? "medium" : "high");
    eng::QualitySettings::SetLevel(eng::QualitySettings::kLevels - 1);
}
BENCHMARK(BM_HeaviestLevelFrame)
    ->ArgName("quality")
    ->DenseRange(0, eng::QualitySettings::kLevels - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
