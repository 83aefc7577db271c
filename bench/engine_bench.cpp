// The engine's per-frame costs against their plain baselines:
//   - one World::RunFrame over N objects with a trivial Frame, against a bare loop of virtual calls
//     over N heap objects (goal: at most 1.5x the bare loop);
//   - the first object with a tag (World::FindWithTag) in scenes of 10 and 10,000 objects, against
//     a linear scan (goal: the same cost at both sizes);
//   - resuming 10,000 sequences that each wait one frame (goal: no heap allocation per frame).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/world.h"

// Every heap allocation of the process, so a benchmark can report how many it made. GCC takes
// the free() in these replacements for a mismatch with the operator new they replace.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float kFrame = 1.0f / 60;

class BenchCounter : public eng::Component {
public:
    long long count = 0;
    void Frame() override { ++count; }
};

// The bare baseline: the same work behind a plain virtual call.
struct BareBase {
    virtual ~BareBase() = default;
    virtual void Frame() = 0;
};
struct BareCounter : BareBase {
    long long count = 0;
    void Frame() override { ++count; }
};
struct BareOther : BareBase {
    void Frame() override {}
};

// Reports heap allocations per iteration of the timed loop.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& s) : state_(s), start_(g_allocations.load()) {}
    ~AllocationCounter() {
        state_.counters["allocs_per_iter"] = benchmark::Counter(
            static_cast<double>(g_allocations.load() - start_), benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    long long start_;
};

// Runs first, on a heap that no benchmark has scattered yet: its objects lie side by side.
void BM_BareVirtualLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<BareBase>> objects;
    for (int i = 0; i < n; ++i)
        objects.push_back(std::make_unique<BareCounter>());
    objects.push_back(std::make_unique<BareOther>());  // more than one class behind the call
    for (auto _ : state) {
        for (auto& o : objects)
            o->Frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BareVirtualLoop)->Arg(1000)->Arg(10000);

void BM_RunFrame(benchmark::State& state) {
    eng::World& w = eng::World::Get();
    w.Clear();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        w.CreateObject("Counter")->AddComponent<BenchCounter>();
    w.RunFrame(kFrame);  // first frames
    {
        AllocationCounter allocs(state);
        for (auto _ : state)
            w.RunFrame(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * n);
    w.Clear();
}
BENCHMARK(BM_RunFrame)->Arg(1000)->Arg(10000);

// A scene of `n` objects whose last three carry the tag.
std::vector<eng::GameObject*> TaggedScene(int n) {
    eng::World& w = eng::World::Get();
    w.Clear();
    for (int i = 0; i < n; ++i) {
        eng::GameObject* o = w.CreateObject("Object");
        o->SetTag(i >= n - 3 ? "Enemy" : (i % 2 ? "Prop" : "Untagged"));
    }
    return w.AllObjects();
}

void BM_FindWithTag(benchmark::State& state) {
    TaggedScene(static_cast<int>(state.range(0)));
    eng::World& w = eng::World::Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.FindWithTag("Enemy"));
    w.Clear();
}
BENCHMARK(BM_FindWithTag)->Arg(10)->Arg(10000);

void BM_FindWithTagLinearScan(benchmark::State& state) {
    std::vector<eng::GameObject*> all = TaggedScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        eng::GameObject* found = nullptr;
        for (eng::GameObject* o : all)
            if (o->activeInHierarchy() && o->CompareTag("Enemy")) {
                found = o;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
    eng::World::Get().Clear();
}
BENCHMARK(BM_FindWithTagLinearScan)->Arg(10)->Arg(10000);

class BenchWaiter : public eng::Component {
public:
    long long resumed = 0;
    eng::Sequence EveryFrame() {
        for (;;) {
            co_await eng::Frames(1);
            ++resumed;
        }
    }
};

void BM_ResumeWaitingSequences(benchmark::State& state) {
    eng::World& w = eng::World::Get();
    w.Clear();
    const int n = static_cast<int>(state.range(0));
    std::vector<BenchWaiter*> waiters;
    for (int i = 0; i < n; ++i) {
        auto* c = w.CreateObject("Waiter")->AddComponent<BenchWaiter>();
        c->StartSequence(c->EveryFrame());
        waiters.push_back(c);
    }
    w.RunFrame(kFrame);  // they are running
    {
        AllocationCounter allocs(state);
        for (auto _ : state)
            w.RunFrame(kFrame);
    }
    long long resumed = 0;
    for (BenchWaiter* c : waiters)
        resumed += c->resumed;
    if (resumed < static_cast<long long>(state.iterations()) * n)
        state.SkipWithError("not every sequence resumed every frame");
    state.SetItemsProcessed(state.iterations() * n);
    w.Clear();
}
BENCHMARK(BM_ResumeWaitingSequences)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
