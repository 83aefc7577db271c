// Explosions: one blast among 100, 1,000 and 10,000 bodies, and a chain of 100 drums in a row,
// each set off by the blast of the one before.
//
// The bodies stand on a square grid around the blast: 2 units apart in BM_OneBlast (the level
// grows with the count, the blast's neighbourhood stays the same), or packed into a 50 × 50 field
// in BM_OneBlastCrowded (the neighbourhood fills up and the bodies shade one another).
// "in sphere" counts the colliders the sphere query found, "in reach" the bodies the blast
// damaged and pushed; "frames" the frames a chain took.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench/scratch.h"
#include "destructibles/ExplosiveObject.h"
#include "destructibles/detail/Blast.h"
#include "engine/detail/scene_loader.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "platform/DamageReceivers.h"

namespace fs = std::filesystem;

namespace {

// The runtime on a scratch data folder, for the length of one benchmark.
struct Runtime : bench::ScratchRuntime {
    Runtime() : ScratchRuntime("destructibles-bench") {}
};

std::string Position(float x, float y, float z) {
    return R"("transform": {"position": [)" + std::to_string(x) + ", " + std::to_string(y) + ", " +
           std::to_string(z) + "]}";
}

// `n` soldiers on a square grid around the blast, `spacing` apart (0: filling a 50 × 50 field),
// each a small sphere with a rigid body and plenty of health.
std::string Field(int n, float spacing) {
    std::string json = R"({"objects": [{"name": "Drum", "components": [
        {"type": "BoxCollider", "size": [0.6, 0.9, 0.6]},
        {"type": "ExplosiveObject", "hitPoints": 1e9, "blastMask": -1}]})";
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    if (spacing <= 0) spacing = 50.0f / static_cast<float>(side);
    const float half = spacing * static_cast<float>(side) / 2;
    for (int i = 0; i < n; ++i) {
        const float x = (static_cast<float>(i % side) + 0.5f) * spacing - half;
        const float z = (static_cast<float>(i / side) + 0.5f) * spacing - half;
        json += R"(, {"name": "S", "layer": 13, )" + Position(x, 0, z) + R"(, "components": [
            {"type": "SphereCollider", "radius": 0.2},
            {"type": "Rigidbody", "useGravity": false},
            {"type": "CharacterDamage", "hitPoints": 1e6, "removeDelay": -1}]})";
    }
    return json + "]}";
}

void OneBlast(benchmark::State& state, float spacing) {
    Runtime runtime;
    const int n = static_cast<int>(state.range(0));
    std::string error;
    if (!eng::SceneBuilder::BuildSceneText(Field(n, spacing), "bench field", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto& world = eng::World::Get();
    world.RunFrame(1 / 60.0f);
    eng::GameObject* drum = world.Find("Drum");
    destructibles::detail::BlastSettings s;
    s.centre = drum->transform.position();
    s.mask = eng::kAllLayers;
    float amount = 0;
    eng::Ref<eng::Collider> collider;
    eng::Ref<eng::Rigidbody> body;
    // One blast first, to count what it reaches.
    size_t found = destructibles::detail::RunBlast(*drum, s, {amount, collider, body});
    int inReach = 0;
    for (auto* c : world.FindObjectsOfType<plat::CharacterDamage>())
        inReach += c->hitPoints < 1e6f;
    for (auto _ : state) {
        found = destructibles::detail::RunBlast(*drum, s, {amount, collider, body});
        benchmark::DoNotOptimize(found);
    }
    state.counters["bodies"] = n;
    state.counters["in sphere"] = static_cast<double>(found);
    state.counters["in reach"] = inReach;
}
void BM_OneBlast(benchmark::State& state) {
    OneBlast(state, 2);
}
void BM_OneBlastCrowded(benchmark::State& state) {
    OneBlast(state, 0);
}
BENCHMARK(BM_OneBlast)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneBlastCrowded)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 100 drums 3 units apart: each blast reaches the next drum (the one after is behind it). With
// no delay between links the chain moves one drum a frame.
std::string Row() {
    std::string json = R"({"objects": [)";
    for (int i = 0; i < 100; ++i)
        json += std::string(i ? ", " : "") + R"({"name": "D)" + std::to_string(i) + R"(", )" +
                Position(3.0f * static_cast<float>(i), 0, 0) + R"(, "components": [
            {"type": "Renderer"}, {"type": "BoxCollider", "size": [0.6, 0.9, 0.6]},
            {"type": "AudioSource", "clip": "explosion"},
            {"type": "ExplosiveObject", "hitPoints": 10, "damageDelay": 0, "blastMask": -1}]})";
    return json + "]}";
}

void BM_ChainOf100Drums(benchmark::State& state) {
    Runtime runtime;
    auto& world = eng::World::Get();
    const std::string row = Row();
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Clear();
        std::string error;
        if (!eng::SceneBuilder::BuildSceneText(row, "bench row", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        world.RunFrame(1 / 60.0f);
        eng::Renderer* last = world.Find("D99")->GetComponent<eng::Renderer>();
        state.ResumeTiming();

        world.Find("D0")->GetComponent<ExplosiveObject>()->ApplyDamage(100);
        int n = 0;
        while (last->enabled() && n < 1000) {
            world.RunFrame(1 / 60.0f);
            ++n;
        }
        frames += n;
        if (last->enabled()) {
            state.SkipWithError("the chain stopped before the last drum");
            return;
        }
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChainOf100Drums)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
