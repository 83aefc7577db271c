// How a frame grows with the number of enemies, and a real mission level headless.
//
// BM_ChasingEnemies/N: N enemies on a flat floor, each a character body that sees the player and
// runs at it (one sight ray and one character move a frame). They start on a grid 25 m and more
// away and are put back every two seconds of play, so they never bunch up on the player.
// "per_enemy" is the frame's time divided by N: flat when the cost grows only with N.
// BM_PatrollingEnemies/N: N enemies walking between two waypoints each, no player in sight.
// BM_PlayerFrame/N/dead: the chase scene with a minimap marker on every enemy and the minimap
// drawn, the player alive (0) or dead and deactivated as the game does (1): a dead player must
// cost no more to look up than a live one.
// BM_MissionLevel/L/dead: level L of the campaign started as the selection screen does, frames
// with the player alive or dead.
// BM_MissionCrowd/N: level 20 with N enemies like its own, set down on its navigation mesh round
// the player and running at it until they crowd round it (as level 20's own do at the end of a
// fight): "per_enemy" is the frame over N, flat when a crowd costs no more per head than a few.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

#include "bench/scratch.h"
#include "engine/assets.h"
#include "engine/console.h"
#include "engine/detail/scene_loader.h"
#include "engine/physics.h"
#include "engine/progress_store.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "platform/EnemyAI.h"
#include "platform/LevelNavigation.h"
#include "platform/MinimapMarker.h"
#include "platform/PlayerBody.h"
#include "state/Constants.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFramesBetweenResets = 120;
constexpr float kSpacing = 3;

eng::GameObject* Floor() {
    eng::GameObject* floor = eng::World::Get().CreateObject("Floor");
    floor->transform.localPosition = {0, -0.5f, 0};
    floor->AddComponent<eng::BoxCollider>()->size = {2000, 1, 2000};
    return floor;
}

eng::GameObject* Player() {
    eng::GameObject* p = eng::World::Get().CreateObject("Player");
    p->SetTag("Player");
    p->layer = eng::kLayerPlayer;
    p->AddComponent<eng::CapsuleCollider>()->center = {0, 1, 0};
    p->AddComponent<plat::PlayerBody>();
    return p;
}

eng::GameObject* Enemy(eng::Vec3 at, bool marker) {
    eng::GameObject* e = eng::World::Get().CreateObject("Enemy");
    e->SetTag("Flesh");
    e->layer = eng::kLayerCharacters;
    e->transform.localPosition = at;
    e->transform.SetRotation(eng::Quat::LookRotation({-at.x, 0, -at.z}));
    e->AddComponent<eng::CharacterBody>();
    auto* ai = e->AddComponent<plat::EnemyAI>();
    ai->sightRange = 1000;
    ai->fieldOfView = 360;
    ai->attackRange = 0;  // never stops to shoot: always chasing
    ai->hitChance = 0;
    if (marker) e->AddComponent<plat::MinimapMarker>();
    return e;
}

// The positions of n enemies on a grid in front of the player, 25 m away and more.
std::vector<eng::Vec3> Grid(int n) {
    std::vector<eng::Vec3> out;
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    float half = (side - 1) * 0.5f;
    for (int i = 0; i < n; ++i)
        out.push_back({(static_cast<float>(i % side) - half) * kSpacing, 0.01f,
                       25 + static_cast<float>(i / side) * kSpacing});
    return out;
}

struct ChaseScene {
    std::vector<eng::GameObject*> enemies;
    std::vector<eng::Vec3> starts;
    eng::GameObject* player = nullptr;

    ChaseScene(int n, bool markers) {
        eng::World::Get().Clear();
        Floor();
        player = Player();
        starts = Grid(n);
        for (eng::Vec3 at : starts)
            enemies.push_back(Enemy(at, markers));
        if (markers) eng::World::Get().CreateObject("Minimap")->AddComponent<plat::Minimap>();
        eng::World::Get().RunFrame(kFrame);
    }
    ~ChaseScene() { eng::World::Get().Clear(); }

    void Reset() {
        for (size_t i = 0; i < enemies.size(); ++i)
            enemies[i]->transform.SetPosition(starts[i]);
    }

    // Frames, with the enemies put back out of the timing now and then.
    void Run(benchmark::State& state) {
        int frames = 0;
        for (auto _ : state) {
            if (++frames % kFramesBetweenResets == 0) {
                state.PauseTiming();
                Reset();
                state.ResumeTiming();
            }
            eng::World::Get().RunFrame(kFrame);
        }
    }
};

benchmark::Counter PerEnemy(double n) {
    return benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ChasingEnemies(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ChaseScene scene(n, false);
    scene.Run(state);
    int chasing = 0;
    for (eng::GameObject* e : scene.enemies)
        chasing += e->GetComponent<plat::EnemyAI>()->state() == plat::EnemyAI::State::Chase;
    state.counters["chasing"] = chasing;
    state.counters["per_enemy"] = PerEnemy(n);
}
BENCHMARK(BM_ChasingEnemies)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_PatrollingEnemies(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    eng::World& w = eng::World::Get();
    w.Clear();
    Floor();
    for (eng::Vec3 at : Grid(n)) {
        eng::GameObject* a = w.CreateObject("Waypoint");
        a->transform.localPosition = at;
        eng::GameObject* b = w.CreateObject("Waypoint");
        b->transform.localPosition = at + eng::Vec3{0, 0, 2.5f};
        eng::GameObject* e = Enemy(at, false);
        e->GetComponent<plat::EnemyAI>()->waypoints = {a, b};
    }
    w.RunFrame(kFrame);
    for (auto _ : state)
        w.RunFrame(kFrame);
    state.counters["per_enemy"] = PerEnemy(n);
    w.Clear();
}
BENCHMARK(BM_PatrollingEnemies)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PlayerFrame(benchmark::State& state) {
    ChaseScene scene(static_cast<int>(state.range(0)), true);
    if (state.range(1)) {
        auto* body = scene.player->GetComponent<plat::PlayerBody>();
        body->Damage(body->hitPoints);
        scene.player->SetActive(false);
    }
    scene.Run(state);
}
BENCHMARK(BM_PlayerFrame)
    ->ArgsProduct({{12, 500}, {0, 1}})
    ->ArgNames({"enemies", "dead"})
    ->Unit(benchmark::kMicrosecond);

// A real level, started as the selection screen does, on a scratch data folder.
void BM_MissionLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    bench::ScratchRuntime runtime("scale-bench");
    if (!runtime.started()) {
        state.SkipWithError("cannot start the runtime");
        return;
    }
    Constants::ResetToInitial();
    Constants::selectedLevel = level;
    Constants::chapterToLoad = (level - 1) / 5 + 1;
    Constants::sceneToLoad = 1;
    eng::World& w = eng::World::Get();
    w.LoadSceneNow(w.SceneIndex("Chapters"));
    for (int i = 0; i < 60; ++i)
        w.RunFrame(kFrame);
    if (state.range(1)) {
        eng::Console::Context ctx;
        ctx.out = [](std::string_view) {};
        std::string error;
        eng::Console::RunLine("player-death", ctx, error);
        for (int i = 0; i < 180; ++i)  // past the after-death step
            w.RunFrame(kFrame);
    }
    for (auto _ : state)
        w.RunFrame(kFrame);
    state.counters["objects"] = static_cast<double>(w.objectCount());
}
BENCHMARK(BM_MissionLevel)
    ->ArgsProduct({{20}, {0, 1}})
    ->ArgNames({"level", "dead"})
    ->Unit(benchmark::kMicrosecond);

// The first enemy of a level template as a template of its own: its references into the level
// (patrol route, its own gun) made local, and set to see the player anywhere and run at it.
bool DefineCrowdEnemy(int level, std::string* error) {
    std::ifstream in(eng::AssetsDir() /
                     ("templates/Levels/Level" + std::to_string(level) + ".json"));
    nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded()) {
        *error = "the level template does not parse";
        return false;
    }
    nlohmann::json enemy;
    std::string path;
    std::function<bool(const nlohmann::json&, const std::string&)> find =
        [&](const nlohmann::json& o, const std::string& at) {
            for (const auto& c : o.value("components", nlohmann::json::array()))
                if (c.value("type", "") == "EnemyAI") {
                    enemy = o;
                    path = at;
                    return true;
                }
            for (const auto& child : o.value("children", nlohmann::json::array()))
                if (find(child, at + child.value("name", "") + "/")) return true;
            return false;
        };
    for (const auto& child : root.value("children", nlohmann::json::array()))
        if (find(child, "@" + child.value("name", "") + "/")) break;
    if (enemy.is_null()) {
        *error = "the level has no enemy";
        return false;
    }
    for (auto& c : enemy["components"]) {
        if (c.value("type", "") == "EnemyAI") {
            c.erase("waypoints");
            c["sightRange"] = 1000;
            c["fieldOfView"] = 360;
            c["attackRange"] = 0;  // never stops to shoot: always closing in
            c["hitChance"] = 0;
            c["hunt"] = true;
        }
        for (auto& [key, value] : c.items())
            if (value.is_string()) {
                std::string v = value;
                if (v.rfind(path, 0) == 0) value = "@" + v.substr(path.size());
            }
    }
    eng::SceneBuilder::DefineTemplate("Bench/CrowdEnemy", enemy.dump());
    return true;
}

void BM_MissionCrowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::ScratchRuntime runtime("scale-bench");
    std::string error;
    if (!runtime.started()) {
        state.SkipWithError("cannot start the runtime");
        return;
    }
    if (!DefineCrowdEnemy(20, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Constants::ResetToInitial();
    Constants::selectedLevel = 20;
    Constants::chapterToLoad = 4;
    Constants::sceneToLoad = 1;
    eng::World& w = eng::World::Get();
    w.LoadSceneNow(w.SceneIndex("Chapters"));
    for (int i = 0; i < 60; ++i)
        w.RunFrame(kFrame);
    // The level's own enemies leave; the crowd takes their place.
    for (auto* ai : w.FindObjectsOfType<plat::EnemyAI>(true))
        eng::World::Get().Destroy(&ai->gameObject());
    eng::GameObject* player = w.FindWithTag("Player");
    const eng::NavMesh* mesh = plat::LevelNavigation::Get();
    if (!player || !mesh) {
        state.SkipWithError("no player or no navigation mesh in level 20");
        return;
    }
    uint32_t seed = 12345;
    auto random01 = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
        eng::Vec3 at;
        if (!mesh->RandomPointAround(player->transform.position(), 45, random01, at)) continue;
        eng::Instantiate(eng::TemplateRef{"Bench/CrowdEnemy"}, at + eng::Vec3{0, 0.05f, 0},
                         eng::Quat::Identity());
    }
    for (int i = 0; i < 600; ++i)  // ten seconds: they reach the player and crowd round it
        w.RunFrame(kFrame);
    auto* body = player->GetComponent<plat::PlayerBody>();
    for (auto _ : state) {
        if (body) body->hitPoints = body->maxHitPoints;
        w.RunFrame(kFrame);
    }
    int near = 0, chasing = 0;
    for (auto* ai : w.FindObjectsOfType<plat::EnemyAI>()) {
        chasing += ai->state() == plat::EnemyAI::State::Chase;
        near += (ai->transform().position() - player->transform.position()).Length() < 5;
    }
    state.counters["enemies"] = static_cast<double>(w.FindObjectsOfType<plat::EnemyAI>().size());
    state.counters["chasing"] = chasing;
    state.counters["within_5m"] = near;
    state.counters["per_enemy"] = PerEnemy(n);
}
BENCHMARK(BM_MissionCrowd)
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->ArgName("enemies")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
