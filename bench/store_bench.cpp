// The progress store's end-of-frame commit. The store lives in a scratch folder under TMPDIR (or
// /tmp): point TMPDIR at the disk to measure. "writes/frame" counts write system calls per frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/progress_store.h"

namespace fs = std::filesystem;

namespace {

struct ScratchDir {
    fs::path path;
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDir() {
        if (!path.empty()) fs::remove_all(path);
    }
};

// Write system calls made by this process so far; -1 when the kernel does not tell.
long long WriteCalls() {
    std::ifstream in("/proc/self/io");
    std::string name;
    long long value;
    while (in >> name >> value)
        if (name == "syscw:") return value;
    return -1;
}

template <class Frame>
void RunFrames(benchmark::State& state, Frame frame) {
    ScratchDir dir;
    eng::ProgressStore store;
    if (dir.path.empty() || !store.Open(dir.path / "data")) {
        state.SkipWithError("cannot open a store in the scratch folder");
        return;
    }
    for (const char* key : {"TotalCash", "TotalGranades", "CurrentLevel"})
        store.SetInt(key, 1);
    store.Commit();
    int32_t n = 1;
    long long before = WriteCalls();
    for (auto _ : state) {
        frame(store, ++n);
        store.Commit();
    }
    long long after = WriteCalls();
    if (before >= 0 && after >= 0)
        state.counters["writes/frame"] =
            benchmark::Counter(double(after - before), benchmark::Counter::kAvgIterations);
    state.counters["file bytes"] = double(fs::file_size(dir.path / "data" / "progress.store"));
}

// A frame that changed three keys: one record, one write, one fsync (and now and then a
// compaction, which the figures include).
void BM_CommitFrameWithWrites(benchmark::State& state) {
    RunFrames(state, [](eng::ProgressStore& s, int32_t n) {
        s.SetInt("TotalCash", n);
        s.SetInt("TotalGranades", n);
        s.SetInt("CurrentLevel", n);
    });
}
BENCHMARK(BM_CommitFrameWithWrites);

// The usual frame: nothing written, no I/O.
void BM_CommitFrameWithoutWrites(benchmark::State& state) {
    RunFrames(state, [](eng::ProgressStore&, int32_t) {});
}
BENCHMARK(BM_CommitFrameWithoutWrites);

// A frame that writes values the store already holds: no I/O either.
void BM_CommitFrameRewritingSameValues(benchmark::State& state) {
    RunFrames(state, [](eng::ProgressStore& s, int32_t) {
        s.SetInt("TotalCash", 1);
        s.SetInt("TotalGranades", 1);
        s.SetInt("CurrentLevel", 1);
    });
}
BENCHMARK(BM_CommitFrameRewritingSameValues);

}  // namespace

BENCHMARK_MAIN();
