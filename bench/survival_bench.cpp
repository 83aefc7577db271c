// Survival over long runs, headless:
//   - BM_SurvivalFrame: the survival scene played wave by wave until 30 enemies are alive and
//     hunting the player, then the cost of one frame, beside BM_MissionFrame, a frame of the
//     largest mission level with its 12 enemies patrolling. "sim_x" is simulated seconds per wall
//     second (goal: at least 100 with 30 live enemies).
//   - BM_SurvivalSoak: two hundred waves, each killed as it comes through the enemy AI's full
//     death handling. Every 50 waves, once the bodies have lain their few seconds, it reports
//     what the scene holds: objects beyond those it started with, the guns lying on the ground,
//     minimap markers, pooled objects, running sequences and the resident memory. Nothing a dead
//     enemy leaves (body, marker, pooled effect, sequence) may outlive it: once the waves stop
//     and the last dropped guns have gone, the scene holds exactly what it started with
//     ("end_left" 0, "end_MiB" beside the run's figures); a run that breaks that fails. The guns
//     on the ground grow with the waves' size, and the memory with them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/scratch.h"
#include "engine/progress_store.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/EnemyAI.h"
#include "platform/MinimapMarker.h"
#include "platform/ObjectPool.h"
#include "platform/PlayerBody.h"
#include "platform/WeaponSet.h"
#include "state/Constants.h"
#include "survival/MyWaveManager.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60;

// The runtime on a scratch data folder, for the length of one benchmark.
struct Runtime : bench::ScratchRuntime {
    Runtime() : ScratchRuntime("survival-bench") {
        eng::ProgressStore::Get().SetInt("PrimaryWeaponIndex", 1);
    }
};

eng::World& World() {
    return eng::World::Get();
}

// Loads a gameplay scene as the loading screen does and runs its first frame; the player then
// takes no harm, so that the enemies keep hunting and shooting for as long as a benchmark runs.
bool StartScene(const char* name, int mode) {
    Constants::sceneToLoad = mode;
    if (!World().LoadSceneNow(World().SceneIndex(name))) return false;
    World().RunFrame(kFrame);
    plat::PlayerBody* player = plat::PlayerBody::Find();
    if (!player) return false;
    player->hitPoints = player->maxHitPoints = 1e12f;
    return true;
}

// Runs frames until the running wave has started, at most `seconds` of play.
bool WaitForWave(int wave, double seconds, float frame) {
    MyWaveManager* waves = MyWaveManager::Instance.get();
    for (double t = 0; waves && t < seconds; t += frame) {
        if (waves->wave() >= wave) return true;
        World().RunFrame(frame);
    }
    return waves && waves->wave() >= wave;
}

void KillAll() {
    std::vector<eng::Ref<plat::EnemyAI>> living;
    for (plat::EnemyAI* e : plat::EnemyAI::Living())
        living.emplace_back(e);
    for (auto& e : living)
        if (e && !e->dead()) e->Die();
}

void MeasureFrames(benchmark::State& state) {
    long long frames = 0;
    for (auto _ : state) {
        World().RunFrame(kFrame);
        ++frames;
    }
    state.counters["enemies"] = static_cast<double>(plat::EnemyAI::Living().size());
    state.counters["sim_x"] =
        benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
}

void BM_SurvivalFrame(benchmark::State& state) {
    Runtime runtime;
    Constants::ResetToInitial();
    if (!StartScene("Survival", 2)) return state.SkipWithError("no survival scene");
    // Wave k brings k + 2 enemies: wave 28 is the first with 30.
    for (int wave = 1; wave <= 28; ++wave) {
        if (!WaitForWave(wave, 20, kFrame)) return state.SkipWithError("a wave did not come");
        if (wave < 28) KillAll();
    }
    // The wave closes in before the measurement, and the guns the earlier waves left at the
    // spawners (killed there as they came, unlike in play) have gone.
    for (int i = 0; i < 50 * 60; ++i)
        World().RunFrame(kFrame);
    if (plat::EnemyAI::Living().size() != 30) return state.SkipWithError("not 30 enemies alive");
    MeasureFrames(state);
}
BENCHMARK(BM_SurvivalFrame)->Unit(benchmark::kMicrosecond);

void BM_MissionFrame(benchmark::State& state) {
    Runtime runtime;
    Constants::ResetToInitial();
    Constants::selectedLevel = 20;
    Constants::chapterToLoad = 4;
    if (!StartScene("Chapters", 1)) return state.SkipWithError("no mission scene");
    for (int i = 0; i < 10 * 60; ++i)
        World().RunFrame(kFrame);
    MeasureFrames(state);
}
BENCHMARK(BM_MissionFrame)->Unit(benchmark::kMicrosecond);

// Resident memory in MiB, from /proc.
double ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

void BM_SurvivalSoak(benchmark::State& state) {
    const int waves = static_cast<int>(state.range(0));
    // Coarse frames: the soak is about what stays behind, not about the frame.
    constexpr float kSoakFrame = 1.0f / 20;
    for (auto _ : state) {
        Runtime runtime;
        Constants::ResetToInitial();
        if (!StartScene("Survival", 2)) return state.SkipWithError("no survival scene");
        // The scene as it started, by object name: what is there later beyond it, apart from
        // the guns lying on the ground for a while (with their models), was left behind.
        std::map<std::string, int> start;
        for (eng::GameObject* o : World().AllObjects())
            ++start[o->name];
        const size_t startGuns = World().FindObjectsOfType<plat::WeaponPickup>().size();
        // Objects beyond the starting scene; with `guns` false, dropped guns do not count.
        auto leftBehind = [&start](bool guns) {
            std::map<std::string, int> expected = start;
            std::string names;
            size_t n = 0;
            for (eng::GameObject* o : World().AllObjects())
                if (--expected[o->name] < 0 &&
                    (guns || !o->GetComponentInParent<plat::WeaponPickup>())) {
                    ++n;
                    if (n <= 20) names += " " + o->name;
                }
            return std::make_pair(n, names);
        };
        double memoryAt50 = 0, memory = 0;
        for (int wave = 1; wave <= waves; ++wave) {
            if (!WaitForWave(wave, 20, kSoakFrame))
                return state.SkipWithError("a wave did not come");
            KillAll();
            if (wave % 50 != 0) continue;
            // The bodies fall and lie a few seconds before they go.
            for (double t = 0; t < 4; t += kSoakFrame)
                World().RunFrame(kSoakFrame);
            const auto [left, names] = leftBehind(false);
            const size_t guns = World().FindObjectsOfType<plat::WeaponPickup>().size() - startGuns;
            const size_t markers = World().FindObjectsOfType<plat::MinimapMarker>(true).size();
            size_t pooled = 0;
            for (auto* pool : World().FindObjectsOfType<plat::ObjectPool>(true))
                pooled += pool->transform().children().size();
            memory = ResidentMiB();
            if (wave == 50) memoryAt50 = memory;
            const std::string at = "w" + std::to_string(wave) + "_";
            state.counters[at + "left"] = static_cast<double>(left);
            state.counters[at + "guns"] = static_cast<double>(guns);
            state.counters[at + "markers"] = static_cast<double>(markers);
            state.counters[at + "pooled"] = static_cast<double>(pooled);
            state.counters[at + "sequences"] =
                static_cast<double>(World().scheduler().runningSequences());
            state.counters[at + "MiB"] = memory;
            if (left != 0 || !plat::EnemyAI::Living().empty())
                return state.SkipWithError(("dead enemies left objects behind by wave " +
                                            std::to_string(wave) + ":" + names)
                                               .c_str());
        }
        state.counters["MiB_growth_after_w50"] = memory - memoryAt50;

        // The run stopped (no further wave) and the last guns' time on the ground over: the
        // scene is back to what it started with, and the memory to what it held at wave 50.
        World().Destroy(World().Find("WaveManager"));
        for (double t = 0; t < 50; t += kSoakFrame)
            World().RunFrame(kSoakFrame);
        const auto [left, names] = leftBehind(true);
        state.counters["end_left"] = static_cast<double>(left);
        state.counters["end_MiB"] = ResidentMiB();
        if (left != 0) return state.SkipWithError(("objects outlived the run:" + names).c_str());
    }
}
BENCHMARK(BM_SurvivalSoak)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
