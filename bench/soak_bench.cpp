// Memory over a long session: 2,000 scene loads (the menus and every mission level in turn) and
// a long mission, each reporting resident memory at the start and at the end. The goal is a
// flat line: within 1 MiB from the 100th load on. Run by `./run bench` only.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/scratch.h"
#include "engine/console.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/world.h"

namespace fs = std::filesystem;

namespace {

// Resident memory of this process in KiB.
double ResidentKiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// The game as `brastion run` starts it, on a scratch data folder; console lines drive it.
class Session {
public:
    Session() : runtime_("soak-bench", Quiet()) {
        ok_ = runtime_.started() && eng::Runtime::BootFirstScene(60);
        ctx_.fps = 60;
        ctx_.out = [](std::string_view) {};
    }
    bool ok() const { return ok_; }
    bool Run(const std::string& line) {
        std::string error;
        return eng::Console::RunLine(line, ctx_, error);
    }

private:
    // The game's trace goes nowhere: a soak prints only its figures.
    static eng::RuntimeOptions Quiet() {
        eng::RuntimeOptions o;
        o.traceSink = [](std::string_view) {};
        return o;
    }
    bench::ScratchRuntime runtime_;
    bool ok_ = false;
    eng::Console::Context ctx_;
};

// Scene load n: the scenes of the list in turn, every fourth one a mission level.
bool LoadNumber(Session& s, int n) {
    const int scenes = static_cast<int>(eng::World::Get().sceneNames().size());
    if (n % 4 == 3) {
        return s.Run("set Constants.selectedLevel " + std::to_string(n / 4 % 20 + 1)) &&
               s.Run("set Constants.chapterToLoad " + std::to_string(n / 4 % 20 / 5 + 1)) &&
               s.Run("set Constants.sceneToLoad 1") && s.Run("load Chapters");
    }
    return s.Run("set Constants.sceneToLoad 0") && s.Run("load " + std::to_string(n % scenes));
}

void BM_Soak2000SceneLoads(benchmark::State& state) {
    Session s;
    if (!s.ok()) {
        state.SkipWithError("the game did not start");
        return;
    }
    double start = ResidentKiB(), after100 = 0;
    for (auto _ : state) {
        for (int n = 0; n < 2000; ++n) {
            if (!LoadNumber(s, n)) {
                state.SkipWithError("a scene did not load");
                return;
            }
            if (n == 99) after100 = ResidentKiB();
        }
    }
    double end = ResidentKiB();
    state.counters["rss_start_KiB"] = start;
    state.counters["rss_after_100_KiB"] = after100;
    state.counters["rss_end_KiB"] = end;
    state.counters["growth_after_100_KiB"] = end - after100;
}
BENCHMARK(BM_Soak2000SceneLoads)->Iterations(1)->Unit(benchmark::kMillisecond);

// One mission level played for 10 minutes of game time: enemies patrol and shoot, the player
// fires and is hurt now and then.
void BM_SoakLongMission(benchmark::State& state) {
    Session s;
    if (!s.ok() || !LoadNumber(s, 4 * 11 + 3)) {
        state.SkipWithError("the mission did not start");
        return;
    }
    s.Run("frames 600");
    double start = ResidentKiB();
    for (auto _ : state) {
        for (int minute = 0; minute < 10; ++minute) {
            for (int second = 0; second < 60; ++second) {
                s.Run("frames 60");
                if (second % 10 == 0) s.Run("fire 3");
            }
            s.Run("player-damage 1");
        }
    }
    double end = ResidentKiB();
    state.counters["rss_start_KiB"] = start;
    state.counters["rss_end_KiB"] = end;
    state.counters["growth_KiB"] = end - start;
}
BENCHMARK(BM_SoakLongMission)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
