// Frame time of the window's drawing, on whatever OpenGL the display offers (Mesa's software
// renderer where there is no GPU; `LP_NUM_THREADS` sets its rasteriser threads).
//
// - BM_HeaviestLevelFrame/quality: the 3D view alone of the heaviest mission level (level 20:
//   the largest yard, the most enemies, every kind of target) seen from the player's spawn,
//   drawn offscreen at 1280 x 720 at each quality level, with an explosion's fireball, smoke and
//   flash playing in view. The same measure as earlier builds', for side-by-side runs.
// - BM_WindowFrame/quality: the whole frame as the window draws it, in a 1280 x 720 window: the
//   game's update (a frame of zero length, so that the explosion stays in view), the 3D view,
//   the HUD and UI through ImGui, and the swap, each reported apart ("update_ms", "scene_ms",
//   "ui_ms", "swap_ms"), with the 3D view's draw calls ("draw_calls") and shapes drawn.
// - BM_MenuFrame/menu/kept: the same whole frame with each full-screen menu open ("scene_drawn"
//   is 0 when the menu's opaque backdrop leaves the 3D view out): with kept 1 as the window
//   draws it (a menu that stands still shown from its kept picture, "ui_kept" the share of
//   frames that were), with kept 0 its UI drawn anew every frame, as when it changes.
// Every whole frame also says what the UI drew: "ui_triangles", "ui_commands", "ui_textures",
// and "ui_cover", the pixels its triangles cover in screens (the overdraw of the UI).
//
// The time per iteration is one frame ("fps" is its inverse). Needs a display: `./run bench`
// runs it under xvfb-run where there is none. BRASTION_GLES=1 draws on OpenGL ES 3.0.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/desktop/frame_view.h"
#include "engine/desktop/gl.h"
#include "engine/desktop/picture.h"
#include "engine/desktop/scene_view.h"
#include "engine/gameobject.h"
#include "engine/render.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "state/Constants.h"

namespace fs = std::filesystem;
using eng::desktop::FrameSplit;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kHeaviestLevel = 20;

bool WantEs() {
    const char* v = std::getenv("BRASTION_GLES");
    return v && std::strcmp(v, "1") == 0;
}

// A shown window with its own context and the window's frame drawing, for whole frames.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<eng::desktop::FrameView> frame;
    std::string error;

    Window() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        const auto api = WantEs() ? eng::desktop::gl::Api::Es : eng::desktop::gl::Api::Core;
        eng::desktop::gl::RequestContext(api);
        window =
            SDL_CreateWindow("brastion render bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) {
            error = std::string("no OpenGL context: ") + SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window, context);
        eng::desktop::gl::SetCurrentApi(api);
        SDL_GL_SetSwapInterval(0);  // as fast as it draws, not the display's pace
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        frame = std::make_unique<eng::desktop::FrameView>();
        frame->fonts().Load();
        if (!frame->Start(api)) error = "the UI's OpenGL 3 backend did not start";
    }
    ~Window() {
        if (context) SDL_GL_MakeCurrent(window, context);
        frame.reset();
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
    bool ready() const { return context && frame && error.empty(); }
};

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// One GL context, window, runtime and loaded mission for every run of the benchmarks.
struct Bench {
    eng::desktop::Offscreen target;
    std::unique_ptr<eng::desktop::SceneView> view;
    std::unique_ptr<Window> window;
    fs::path dataDir;
    std::string error;
    bool ready = false;

    Bench() {
        if (!target.Open(kWidth, kHeight, error, WantEs())) return;
        window = std::make_unique<Window>();
        if (!window->ready()) {
            error = window->error;
            return;
        }
        eng::World::Get().SetGui(&window->frame->gui());
        std::string tmpl = (fs::temp_directory_path() / "render-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dataDir = tmpl;
        eng::RuntimeOptions o;
        o.dataDir = dataDir;
        o.seed = 1;
        if (!eng::Runtime::Start(o, &error)) return;
        ready = LoadMission();
    }
    ~Bench() {
        target.MakeCurrent();
        view.reset();
        eng::World::Get().SetGui(nullptr);
        eng::Runtime::Stop();
        window.reset();
        if (!dataDir.empty()) fs::remove_all(dataDir);
    }

    // Level 20 from its spawn, with an explosion in the middle of the yard, in view.
    bool LoadMission() {
        Constants::selectedLevel = kHeaviestLevel;
        Constants::chapterToLoad = 4;
        Constants::sceneToLoad = 1;
        int chapters = eng::World::Get().SceneIndex("Chapters");
        if (chapters < 0 || !eng::World::Get().LoadSceneNow(chapters)) {
            error = "the Chapters scene did not load";
            return false;
        }
        for (int i = 0; i < 3; ++i)
            eng::World::Get().RunFrame(1.0f / 60);
        eng::Vec3 ahead{0, 1, 0};
        for (const char* effect : {"Destructibles/Fireball", "Destructibles/Smoke",
                                   "Destructibles/FlashLight", "Effects/LargeExplosion"})
            eng::World::Get().Instantiate(eng::TemplateRef{effect}, ahead, eng::Quat::Identity());
        eng::World::Get().RunFrame(1.0f / 60);
        target.MakeCurrent();
        if (!view) view = std::make_unique<eng::desktop::SceneView>();
        if (!view->ready() || !eng::Camera::main()) {
            error = "no camera in the mission, or the shaders did not build";
            return false;
        }
        return true;
    }

    // One whole frame in the window.
    void WindowFrame(FrameSplit& split, bool keepUi = true) {
        double t0 = Now();
        eng::World::Get().RunFrame(0);
        double t1 = Now();
        window->frame->Draw(
            kWidth, kHeight,
            [] {
                ImGuiIO& io = ImGui::GetIO();
                io.DisplaySize = ImVec2(kWidth, kHeight);
                io.DeltaTime = 1.0f / 60;
            },
            [](const eng::desktop::UiScale&) {
                return eng::Vec2{-1e6f, -1e6f};
            },
            nullptr, true, split, keepUi);
        double t2 = Now();
        SDL_GL_SwapWindow(window->window);
        glFinish();
        split.update = t1 - t0;
        split.swap = Now() - t2;
    }
};

Bench& TheBench() {
    static Bench b;
    return b;
}

// Whether the bench could be set up; when not, the benchmark is skipped saying what is missing.
bool Ready(benchmark::State& state, const char* missing) {
    if (TheBench().ready) return true;
    state.SkipWithError((std::string(missing) + ": " + TheBench().error).c_str());
    return false;
}

const char* QualityName(int q) {
    return q == 0 ? "low" : q == 1 ? "medium" : "high";
}

// For the length of a benchmark run at each quality: the quality its argument names, and the
// result labelled with it; the game's own (the highest) again after.
class AtQuality {
public:
    explicit AtQuality(benchmark::State& state) : state_(state) {
        eng::QualitySettings::SetLevel(static_cast<int>(state.range(0)));
    }
    ~AtQuality() {
        state_.SetLabel(QualityName(static_cast<int>(state_.range(0))));
        eng::QualitySettings::SetLevel(eng::QualitySettings::kLevels - 1);
    }

private:
    benchmark::State& state_;
};

// Registers a benchmark once per quality, timed by the clock on the wall (the GPU's work).
void AtEachQuality(benchmark::internal::Benchmark* b) {
    b->ArgName("quality")
        ->DenseRange(0, eng::QualitySettings::kLevels - 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void BM_HeaviestLevelFrame(benchmark::State& state) {
    if (!Ready(state, "no offscreen drawing here")) return;
    Bench& b = TheBench();
    const AtQuality quality(state);
    b.target.MakeCurrent();
    b.target.Bind();
    b.view->Draw(kWidth, kHeight);  // warm: the shadow map of this level is made
    b.target.Finish();
    for (auto _ : state) {
        b.target.Bind();
        b.view->Draw(kWidth, kHeight);
        b.target.Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = b.view->stats().drawCalls;
}
BENCHMARK(BM_HeaviestLevelFrame)->Apply(AtEachQuality);

// Runs whole window frames and reports their split.
void MeasureFrames(benchmark::State& state, Bench& b, bool keepUi = true) {
    SDL_GL_MakeCurrent(b.window->window, b.window->context);
    FrameSplit split, sum;
    b.WindowFrame(split, keepUi);  // warm
    // What the UI draws, from the draw data ImGui keeps until the next frame.
    const eng::desktop::UiDrawStats ui = eng::desktop::MeasureUi(*ImGui::GetDrawData());
    int drawCalls = 0, shapes = 0, kept = 0;
    bool drawn = false;
    for (auto _ : state) {
        b.WindowFrame(split, keepUi);
        kept += split.uiKept ? 1 : 0;
        sum.update += split.update;
        sum.scene += split.scene;
        sum.ui += split.ui;
        sum.swap += split.swap;
        drawCalls = split.stats.drawCalls;
        shapes = split.stats.shapes;
        drawn = split.sceneDrawn;
    }
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["update_ms"] = 1000 * sum.update / n;
    state.counters["scene_ms"] = 1000 * sum.scene / n;
    state.counters["ui_ms"] = 1000 * sum.ui / n;
    state.counters["swap_ms"] = 1000 * sum.swap / n;
    state.counters["draw_calls"] = drawCalls;
    state.counters["shapes"] = shapes;
    state.counters["scene_drawn"] = drawn ? 1 : 0;
    state.counters["ui_kept"] = kept / n;
    state.counters["ui_triangles"] = ui.triangles;
    state.counters["ui_commands"] = ui.commands;
    state.counters["ui_textures"] = ui.textures;
    state.counters["ui_cover"] = ui.covered / (kWidth * kHeight);
}

void BM_WindowFrame(benchmark::State& state) {
    if (!Ready(state, "no window here")) return;
    const AtQuality quality(state);
    MeasureFrames(state, TheBench());
}
BENCHMARK(BM_WindowFrame)->Apply(AtEachQuality);

// The full-screen menus: the main menu scene and what opens over it, and the mission's own.
struct Menu {
    const char* label;
    bool mission;      // over level 20's mission, or over the main menu scene
    const char* over;  // the template opened on top, or nullptr for the scene alone
};
const Menu kMenus[] = {
    {"main menu", false, nullptr},
    {"inventory", false, "Menus/Inventory"},
    {"mode selection", false, "Menus/ModeSelectionMenu"},
    {"level selection", false, "Menus/LevelSelection"},
    {"store", false, "Menus/StoreMenu"},
    {"settings", false, "Menus/SettingsMenu"},
    {"pause menu", true, "Menus/GamePauseMenu"},
    {"level clear", true, "Menus/LevelClearMenu"},
    {"level failed", true, "Menus/LevelFailMenu"},
};

void BM_MenuFrame(benchmark::State& state) {
    if (!Ready(state, "no window here")) return;
    Bench& b = TheBench();
    const Menu& m = kMenus[state.range(0)];
    const bool keepUi = state.range(1) != 0;
    eng::World& w = eng::World::Get();
    if (!m.mission) {
        if (!w.LoadSceneNow(0)) {
            state.SkipWithError("the main menu did not load");
            return;
        }
        w.RunFrame(1.0f / 60);
    }
    eng::GameObject* menu = m.over ? eng::Instantiate(m.over) : nullptr;
    // Let it slide in and settle.
    for (int i = 0; i < 90; ++i)
        w.RunFrame(1.0f / 60);
    MeasureFrames(state, b, keepUi);
    state.SetLabel(keepUi ? m.label : std::string(m.label) + ", drawn anew");
    if (menu) w.Destroy(menu);
    if (!m.mission)
        b.LoadMission();
    else
        w.RunFrame(0);
}
BENCHMARK(BM_MenuFrame)
    ->ArgNames({"menu", "kept"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kMenus)) - 1, 1),
                   {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
