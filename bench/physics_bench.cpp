// The queries of a blast: one sphere overlap, then one line-of-sight ray to each collider found,
// among 100 to 10,000 crates (1 m boxes) standing on a square grid 3 m apart. The blast goes off
// between four crates in the middle of the grid.
//
// BM_BlastFixedCount: radius 7 everywhere, so the sphere finds the same ~20 crates whatever the
// scene size; the cost shows how the queries grow with the scene alone.
// BM_BlastFixedFraction: the radius grows with the grid so the sphere covers a tenth of it; the
// cost grows with the number found as well.
// BM_StepStaticScene: one physics step of a scene of static crates and one falling body.
//
// "found" is the number of colliders the sphere returned, "visible" those whose ray reached them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics.h"
#include "engine/world.h"

namespace {

constexpr float kSpacing = 3;

struct Grid {
    float side;         // length of a side
    eng::Vec3 between;  // a point between four crates in the middle
};

// Builds n crates on a grid centred on the origin.
Grid BuildGrid(int n) {
    eng::World& w = eng::World::Get();
    w.Clear();
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    float half = (side - 1) * 0.5f;
    for (int i = 0; i < n; ++i) {
        eng::GameObject* o = w.CreateObject("Crate");
        o->transform.localPosition = {(static_cast<float>(i % side) - half) * kSpacing, 0.5f,
                                      (static_cast<float>(i / side) - half) * kSpacing};
        o->AddComponent<eng::BoxCollider>();
    }
    // With an even count per side the origin lies between four crates.
    float offset = side % 2 == 0 ? 0 : kSpacing * 0.5f;
    return {side * kSpacing, {offset, 0.5f, offset}};
}

void Blast(benchmark::State& state, eng::Vec3 centre, float radius) {
    size_t found = 0, visible = 0;
    for (auto _ : state) {
        std::vector<eng::Collider*> hits =
            eng::Physics::OverlapSphere(centre, radius, eng::kAllLayers, true);
        visible = 0;
        for (eng::Collider* c : hits) {
            eng::Vec3 to = c->transform().position() - centre;
            eng::RaycastHit hit;
            if (eng::Physics::Raycast(centre, to.Normalized(), hit, to.Length() + 0.01f) &&
                hit.collider == c)
                ++visible;
        }
        found = hits.size();
        benchmark::DoNotOptimize(visible);
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["visible"] = static_cast<double>(visible);
    state.SetComplexityN(state.range(0));
    eng::World::Get().Clear();
}

void BM_BlastFixedCount(benchmark::State& state) {
    Grid g = BuildGrid(static_cast<int>(state.range(0)));
    Blast(state, g.between, 7);
}

void BM_BlastFixedFraction(benchmark::State& state) {
    Grid g = BuildGrid(static_cast<int>(state.range(0)));
    Blast(state, g.between, g.side * std::sqrt(0.1f / eng::kPi));
}

void BM_StepStaticScene(benchmark::State& state) {
    BuildGrid(static_cast<int>(state.range(0)));
    eng::GameObject* ball = eng::World::Get().CreateObject("Ball");
    ball->transform.localPosition = {0, 1e5f, 0};  // falls for the whole run
    ball->AddComponent<eng::SphereCollider>();
    auto* body = ball->AddComponent<eng::Rigidbody>();
    body->useGravity = false;
    body->SetVelocity({0, -1, 0});
    eng::PhysicsBackend* physics = eng::World::Get().physics();
    for (auto _ : state)
        physics->Simulate(0.02f);
    state.SetComplexityN(state.range(0));
    eng::World::Get().Clear();
}

}  // namespace

BENCHMARK(BM_BlastFixedCount)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();
BENCHMARK(BM_BlastFixedFraction)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();
BENCHMARK(BM_StepStaticScene)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

BENCHMARK_MAIN();
