// Enemies that find their way: building a level's navigation mesh from its static colliders,
// and one frame of 30 enemies asking for a path to the player against the straight-line chase
// that goes at the player through whatever stands between.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/navmesh.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "platform/EnemyAI.h"
#include "platform/LevelNavigation.h"

namespace {

// A started runtime with mission level `level` built on its own.
class Level {
public:
    explicit Level(int level) {
        dir_ = std::filesystem::temp_directory_path() /
               ("brastion-nav-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        eng::RuntimeOptions o;
        o.dataDir = dir_;
        o.traceSink = [](std::string_view) {};
        ok_ =
            eng::Runtime::Start(o) &&
            eng::World::Get().Instantiate(eng::TemplateRef{"Levels/Level" + std::to_string(level)});
        if (ok_) eng::World::Get().RunFrame(1.0f / 60);
    }
    ~Level() {
        eng::Runtime::Stop();
        std::filesystem::remove_all(dir_);
    }
    bool ok() const { return ok_; }

private:
    std::filesystem::path dir_;
    bool ok_ = false;
};

void BM_NavMeshBuild(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    if (!level.ok()) return state.SkipWithError("the level did not build");
    std::vector<eng::Vec3> v;
    std::vector<int> t;
    eng::NavMesh::GatherWorld({}, v, t);
    int polygons = 0;
    for (auto _ : state) {
        eng::NavMesh mesh;
        if (!mesh.BuildFromWorld(plat::LevelNavigation::Settings())) {
            state.SkipWithError("the mesh did not build");
            break;
        }
        polygons = mesh.polygonCount();
    }
    state.counters["triangles"] = static_cast<double>(t.size() / 3);
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuild)->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// Thirty chasers spread over level 20 and the player's spawn as their goal.
struct Chase {
    std::vector<eng::Vec3> from;
    eng::Vec3 goal;
};
Chase ThirtyChasers() {
    Chase c;
    if (eng::GameObject* spawn = eng::FindWithTag("PlayerSpawner"))
        c.goal = spawn->transform.position();
    std::vector<plat::EnemyAI*> enemies = plat::EnemyAI::Living();
    for (int i = 0; i < 30 && !enemies.empty(); ++i) {
        eng::Vec3 p = enemies[static_cast<size_t>(i) % enemies.size()]->transform().position();
        c.from.push_back(
            p + eng::Vec3{static_cast<float>(i % 3) - 1, 0, static_cast<float>(i % 5) - 2});
    }
    return c;
}

void BM_ThirtyChasersPath(benchmark::State& state) {
    Level level(20);
    const eng::NavMesh* nav = level.ok() ? plat::LevelNavigation::Get() : nullptr;
    if (!nav) return state.SkipWithError("no mesh");
    Chase c = ThirtyChasers();
    std::vector<eng::Vec3> corners;
    size_t total = 0;
    for (auto _ : state)
        for (const eng::Vec3& p : c.from) {
            nav->FindPath(p, c.goal, corners);
            total += corners.size();
            benchmark::DoNotOptimize(corners.data());
        }
    state.counters["corners"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThirtyChasersPath)->Unit(benchmark::kMicrosecond);

// Today's chase: each enemy looks along the straight line (a ray cast) and steps along it.
void BM_ThirtyChasersStraight(benchmark::State& state) {
    Level level(20);
    if (!level.ok()) return state.SkipWithError("the level did not build");
    Chase c = ThirtyChasers();
    eng::Physics::SyncTransforms();
    for (auto _ : state)
        for (const eng::Vec3& p : c.from) {
            eng::Vec3 to = c.goal - p;
            eng::RaycastHit hit;
            bool blocked =
                eng::Physics::Raycast(p + eng::Vec3{0, 1, 0}, to.Normalized(), hit, to.Length());
            eng::Vec3 step = to.Normalized() * 0.07f;
            benchmark::DoNotOptimize(blocked);
            benchmark::DoNotOptimize(step);
        }
}
BENCHMARK(BM_ThirtyChasersStraight)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
