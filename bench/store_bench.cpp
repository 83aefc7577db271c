// The progress store's end-of-frame commit, against the physical floor of the same durability
// and against SQLite. Everything lives in a scratch folder under TMPDIR (or /tmp): point TMPDIR
// at the disk to measure. Timings are real time: the cost is waiting for the disk.
//
// BM_CommitFrameWithWrites: a frame that changed three keys, committed (one record, one sync).
// BM_FloorWriteInPlace: the same bytes written with pwrite into space the file already holds,
// then fdatasync: nothing but the data reaches the disk, the floor of one durable frame.
// BM_FloorAppend: the same bytes appended with write, then fdatasync: the file grows each time,
// so the file system also journals the new size.
// BM_FloorAppendPreallocated: the same, into blocks set aside beforehand beyond the end of the
// file (fallocate, keeping its size): no block is allocated at a commit, the size still grows.
// BM_OpenDamagedStore/N: opening an N-byte store whose first snapshot part is damaged and whose
// rest is crafted so that every fourth offset claims a record running to the end: the search for
// the next intact record stays linear in the file (time per byte flat from 256 KB to 4 MB).
// BM_SqliteWalFull: SQLite holding the same keys in a table, WAL mode, synchronous=FULL (one
// sync a commit, the same durability), one transaction of three updates a frame.
//
// "writes/frame" counts write system calls per frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/scratch.h"
#include "engine/progress_store.h"

namespace fs = std::filesystem;

namespace {

struct ScratchDir : bench::ScratchDir {
    ScratchDir() : bench::ScratchDir("store-bench") {}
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
BENCHMARK(BM_CommitFrameWithWrites)->UseRealTime();

// The usual frame: nothing written, no I/O.
void BM_CommitFrameWithoutWrites(benchmark::State& state) {
    RunFrames(state, [](eng::ProgressStore&, int32_t) {});
}
BENCHMARK(BM_CommitFrameWithoutWrites)->UseRealTime();

// A frame that writes values the store already holds: no I/O either.
void BM_CommitFrameRewritingSameValues(benchmark::State& state) {
    RunFrames(state, [](eng::ProgressStore& s, int32_t) {
        s.SetInt("TotalCash", 1);
        s.SetInt("TotalGranades", 1);
        s.SetInt("CurrentLevel", 1);
    });
}
BENCHMARK(BM_CommitFrameRewritingSameValues)->UseRealTime();

// The bytes of one record of the three keys, as the store lays it out: length, checksum, count,
// then length, name and value per key.
constexpr size_t kRecordBytes = 8 + 4 + (4 + 9 + 4) + (4 + 13 + 4) + (4 + 12 + 4);
constexpr size_t kFloorFileBytes = 1 << 20;

// Appends one record to `fd` and waits for it to reach the disk.
bool SyncedAppend(int fd, const std::vector<unsigned char>& record) {
    return ::write(fd, record.data(), record.size()) == ssize_t(record.size()) &&
           ::fdatasync(fd) == 0;
}

// The floor benchmarks' file: "floor" in a scratch folder, opened with O_RDWR | O_CREAT and
// `flags`, closed at the end; and the bytes of a record to write to it.
struct FloorFile {
    ScratchDir dir;
    const int fd;
    const std::vector<unsigned char> record = std::vector<unsigned char>(kRecordBytes, 0x5a);
    explicit FloorFile(int flags)
        : fd(::open((dir.path / "floor").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | flags, 0644)) {}
    ~FloorFile() {
        if (fd >= 0) ::close(fd);
    }
};

void BM_FloorWriteInPlace(benchmark::State& state) {
    const FloorFile floor(0);
    const int fd = floor.fd;
    const auto& record = floor.record;
    std::vector<unsigned char> zeros(kFloorFileBytes);
    if (fd < 0 || ::pwrite(fd, zeros.data(), zeros.size(), 0) != ssize_t(zeros.size()) ||
        ::fsync(fd) != 0) {
        state.SkipWithError("cannot prepare the scratch file");
        return;
    }
    off_t at = 0;
    for (auto _ : state) {
        if (at + off_t(kRecordBytes) > off_t(kFloorFileBytes)) at = 0;
        if (::pwrite(fd, record.data(), record.size(), at) != ssize_t(record.size()) ||
            ::fdatasync(fd) != 0)
            state.SkipWithError("write failed");
        at += off_t(kRecordBytes);
    }
}
BENCHMARK(BM_FloorWriteInPlace)->UseRealTime();

void BM_FloorAppend(benchmark::State& state) {
    const FloorFile floor(O_APPEND);
    if (floor.fd < 0) {
        state.SkipWithError("cannot create the scratch file");
        return;
    }
    for (auto _ : state)
        if (!SyncedAppend(floor.fd, floor.record)) state.SkipWithError("write failed");
}
BENCHMARK(BM_FloorAppend)->UseRealTime();

void BM_FloorAppendPreallocated(benchmark::State& state) {
    const FloorFile floor(O_APPEND);
    const int fd = floor.fd;
    if (fd < 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, kFloorFileBytes) != 0 ||
        ::fsync(fd) != 0) {
        state.SkipWithError("cannot prepare the scratch file");
        return;
    }
    size_t written = 0;
    for (auto _ : state) {
        if (written + kRecordBytes > kFloorFileBytes) {
            state.PauseTiming();
            written = 0;
            if (::ftruncate(fd, 0) != 0 ||
                ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, kFloorFileBytes) != 0 || ::fsync(fd) != 0)
                state.SkipWithError("cannot prepare the scratch file");
            state.ResumeTiming();
        }
        if (!SyncedAppend(fd, floor.record)) state.SkipWithError("write failed");
        written += kRecordBytes;
    }
}
BENCHMARK(BM_FloorAppendPreallocated)->UseRealTime();

void BM_OpenDamagedStore(benchmark::State& state) {
    ScratchDir dir;
    const size_t size = size_t(state.range(0));
    std::string file = "BRASTPRG";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(char(v >> (8 * i)));
    };
    put32(3);
    // A snapshot part whose checksum fails, then lengths that each reach the end of the file.
    put32(20), put32(0xdeadbeef), put32(0x80000001u), put32(0), put32(2), put32(0), put32(0);
    while (file.size() + 4 <= size)
        put32(uint32_t(size - file.size() - 8));
    file.resize(size, '\0');
    const fs::path data = dir.path / "data";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        fs::create_directories(data);
        std::ofstream(data / "progress.store", std::ios::binary) << file;
        state.ResumeTiming();
        eng::ProgressStore store;
        if (!store.Open(data)) state.SkipWithError("the damaged store does not open");
        store.Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_OpenDamagedStore)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void BM_SqliteWalFull(benchmark::State& state) {
    ScratchDir dir;
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    bool ok = sqlite3_open((dir.path / "progress.db").c_str(), &db) == SQLITE_OK &&
              Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=FULL") &&
              Exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID") &&
              sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES(?, ?)", -1, &put, nullptr) ==
                  SQLITE_OK;
    const char* keys[] = {"TotalCash", "TotalGranades", "CurrentLevel"};
    int32_t n = 0;
    auto frame = [&] {
        ++n;
        bool good = Exec(db, "BEGIN");
        for (const char* key : keys) {
            sqlite3_bind_text(put, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_int(put, 2, n);
            good = good && sqlite3_step(put) == SQLITE_DONE;
            sqlite3_reset(put);
        }
        return good && Exec(db, "COMMIT");
    };
    if (!ok || !frame()) {
        state.SkipWithError("cannot set up SQLite in the scratch folder");
    } else {
        for (auto _ : state)
            if (!frame()) state.SkipWithError("commit failed");
    }
    sqlite3_finalize(put);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteWalFull)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
