#include "engine/progress_store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include "engine/log.h"

namespace fs = std::filesystem;
using eng::ProgressStore;

namespace {

// Reads raw bytes, NULs included. A file that cannot be opened gives an empty string, so a
// comparison with non-empty bytes also proves that the file exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole content. The stream closes on return, so the bytes are in the file before a
// store opens it; the parent folder has to exist already.
void WriteFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Where the log of a store file ends: past its last whole record, before the zeros kept ahead
// of the end for the next records.
uintmax_t LogSize(const fs::path& p) {
    const std::string f = ReadFile(p);
    auto load32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(static_cast<unsigned char>(f[at + size_t(i)])) << (8 * i);
        return v;
    };
    size_t pos = 12;
    while (pos + 8 <= f.size() && load32(pos) != 0 && pos + 8 + load32(pos) <= f.size())
        pos += 8 + load32(pos);
    return pos;
}

// Filters the recording anew at each call, so the count covers everything since the last
// ClearRecorded, across however many stores were opened in between.
std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (auto& line : eng::Trace::Recorded())
        if (line.starts_with("log warning: ")) out.push_back(line);
    return out;
}

// Runs `body` in a forked child and returns its exit code (-1 when it did not exit normally).
// The child leaves with _exit: it never returns into the test framework or runs destructors.
int RunInChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sanitizer runtime makes write calls of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(BRASTION_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Number of write system calls this process has made, when the kernel tells.
std::optional<long long> WriteCalls() {
    // The file holds "name: value" pairs. Where it does not exist the first read fails, the loop
    // is skipped and the caller gets nullopt instead of a wrong count.
    std::ifstream in("/proc/self/io");
    std::string name;
    long long value;
    while (in >> name >> value)
        if (name == "syscw:") return value;
    return std::nullopt;
}

class ProgressStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a buffer it may write to,
        // not a constant string.
        std::string tmpl = (fs::path(::testing::TempDir()) / "progress-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        // Left uncreated on purpose: creating it is part of what Open has to do. Tests that place
        // a file there first create the folder themselves.
        dir_ = root_ / "data";
        eng::Trace::SetRecording(true);
        // The recording outlives a single test, so lines from an earlier one would upset the exact
        // counts below.
        eng::Trace::ClearRecorded();
    }
    // Runs after the test body's local stores are destroyed, so no store of this process still has
    // the folder open.
    void TearDown() override { fs::remove_all(root_); }

    // The one warning in the trace; a failure, and "", when it holds another number of them.
    static std::string OnlyWarning() {
        const std::vector<std::string> warnings = Warnings();
        EXPECT_EQ(warnings.size(), 1u);
        return warnings.size() == 1 ? warnings[0] : "";
    }

    fs::path StoreFile() const { return dir_ / "progress.store"; }

    fs::path root_, dir_;
};

TEST_F(ProgressStoreTest, ValuesSurviveReopen) {
    const std::string longKey(1000, 'k');
    // The length comes from sizeof because strlen would stop after "nul". The array has 14 bytes,
    // and leaving out its terminator gives a key of 13.
    const char oddText[] = "nul\0inside \xC3\xA9";  // an embedded NUL and a two-byte letter
    const std::string oddKey(oddText, sizeof oddText - 1);
    {
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));  // creates the missing folder
        EXPECT_EQ(s.GetInt("TotalCash"), 0);
        // An absent key reads as 0, so HasKey is what tells "never set" from "set to 0".
        EXPECT_FALSE(s.HasKey("TotalCash"));
        s.SetInt("TotalCash", 100);
        EXPECT_EQ(s.GetInt("TotalCash"), 100);  // visible before any commit
        // Setting 0 does not change what GetInt returns, yet it has to create the key and survive
        // the reopen.
        s.SetInt("PlayerLock0", 0);
        EXPECT_TRUE(s.HasKey("PlayerLock0"));
        s.SetInt("", 7);
        s.Commit();
        s.SetInt("TotalCash", 3000);  // a later frame replaces the value
        s.SetInt("min", INT32_MIN);
        s.SetInt("max", INT32_MAX);
        s.SetInt(longKey, -1);
        s.SetInt(oddKey, 42);
        s.Commit();
        s.SetInt("closing", 5);  // committed by Close
    }
    ProgressStore s;
    ASSERT_TRUE(s.Open(dir_));
    // All() is expected in byte order: the empty key first, capitals before small letters, and
    // `oddKey`, which begins with "nul", last.
    std::vector<std::pair<std::string, int32_t>> expected = {
        {"", 7},       {"PlayerLock0", 0}, {"TotalCash", 3000}, {"closing", 5},
        {longKey, -1}, {"max", INT32_MAX}, {"min", INT32_MIN},  {oddKey, 42},
    };
    EXPECT_EQ(s.All(), expected);
    EXPECT_TRUE(s.HasKey("PlayerLock0"));
    EXPECT_FALSE(s.HasKey("PlayerLock1"));
    EXPECT_EQ(s.GetInt("PlayerLock1"), 0);
    // Opening a file that was closed in good order must not be reported as a repair.
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(ProgressStoreTest, UncommittedFrameIsLostWhole) {
    // A process that dies in the middle of a frame: the frame's writes are all gone, the
    // frames before it are all there.
    EXPECT_EQ(RunInChild([&] {
                  ProgressStore s;
                  if (!s.Open(dir_)) return 1;
                  s.SetInt("A", 1);
                  s.SetInt("B", 1);
                  s.Commit();
                  // These two values exist in the child's memory alone. Had they been written at
                  // once and not at Commit, the parent would read 2 for one or both keys.
                  s.SetInt("A", 2);
                  s.SetInt("B", 2);
                  _exit(0);  // dies without Close or destructor
              }),
              0);
    // Opening here also shows that the dead child's hold on the folder ended with its process.
    ProgressStore s;
    ASSERT_TRUE(s.Open(dir_));
    EXPECT_EQ(s.GetInt("A"), 1);
    EXPECT_EQ(s.GetInt("B"), 1);
}

TEST_F(ProgressStoreTest, WritesPendingBeforeOpenAreKept) {
    {
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        s.SetInt("onFile", 1);
        s.SetInt("both", 1);
    }
    ProgressStore s;
    // Set while the store has no file. Open then has to merge two sources: pending values win over
    // the file (2 over 1), and the file supplies the keys that are not pending.
    s.SetInt("both", 2);
    ASSERT_TRUE(s.Open(dir_));
    EXPECT_EQ(s.GetInt("onFile"), 1);
    EXPECT_EQ(s.GetInt("both"), 2);
    // Checks that the value set before Open also holds after a close and another open.
    s.Close();
    ASSERT_TRUE(s.Open(dir_));
    EXPECT_EQ(s.GetInt("both"), 2);
}

TEST_F(ProgressStoreTest, OneWritePerFrameThatWroteAndNoneOtherwise) {
    ProgressStore s;
    ASSERT_TRUE(s.Open(dir_));
    s.SetInt("X", 1);
    s.Commit();
    const auto size = LogSize(StoreFile());

    struct Frame {
        const char* what;
        std::function<void()> writes;
        long long writeCalls;
        bool grows;
    };
    const Frame frames[] = {
        {"several keys",
         [&] {
             s.SetInt("X", 2);
             s.SetInt("Y", 2);
             s.SetInt("Z", 2);
         },
         1, true},
        {"no writes", [] {}, 0, false},
        {"same value again", [&] { s.SetInt("X", 2); }, 0, false},
        {"changed and changed back",
         [&] {
             s.SetInt("Y", 9);
             s.SetInt("Y", 2);
         },
         0, false},
        {"absent key set to 0", [&] { s.SetInt("W", 0); }, 1, true},
    };
    auto before = LogSize(StoreFile());
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        auto calls = WriteCalls();
        f.writes();
        s.Commit();
        auto after = WriteCalls();
        if (calls && after && !kSanitized) {
            EXPECT_EQ(*after - *calls, f.writeCalls);
        }
        auto now = LogSize(StoreFile());
        EXPECT_EQ(now > before, f.grows);
        before = now;
    }
    EXPECT_GT(before, size);
    s.Close();
    ASSERT_TRUE(s.Open(dir_));
    EXPECT_TRUE(s.HasKey("W"));
    EXPECT_EQ(s.GetInt("Y"), 2);
}

// A store holding two frames; returns where its log ends after the first and the second.
std::pair<uintmax_t, uintmax_t> WriteTwoFrames(const fs::path& dir) {
    ProgressStore s;
    EXPECT_TRUE(s.Open(dir));
    s.SetInt("X", 1);
    s.SetInt("Y", 1);
    s.Commit();
    auto first = LogSize(dir / "progress.store");
    s.SetInt("X", 2);
    s.SetInt("Y", 2);
    s.Commit();
    return {first, LogSize(dir / "progress.store")};
}

TEST_F(ProgressStoreTest, DamagedTailIsCutOffWithAWarning) {
    // The last write a power cut interrupted: cut short, or its bytes in place with zeros or
    // garbage where the rest should be. All of them are a torn tail, never damage.
    struct Case {
        const char* what;
        std::function<std::string(std::string file, uintmax_t first, uintmax_t second)> damage;
        int32_t expected;  // X and Y after reopening
        bool lastFrameKept;
        bool damaged = false;  // not a write cut short: a copy is kept before the repair
    };
    auto overwrite = [](std::string f, uintmax_t at, std::string_view bytes) {
        f.replace(size_t(at), bytes.size(), bytes);
        return f;
    };
    const Case cases[] = {
        {"last record cut after 1 byte",
         [](std::string f, uintmax_t first, uintmax_t) { return f.substr(0, first + 1); }, 1,
         false},
        {"last record cut after its header",
         [](std::string f, uintmax_t first, uintmax_t) { return f.substr(0, first + 8); }, 1,
         false},
        {"last record missing its last byte",
         [](std::string f, uintmax_t, uintmax_t second) { return f.substr(0, second - 1); }, 1,
         false},
        {"last value changed",
         [](std::string f, uintmax_t, uintmax_t second) {
             f[second - 4] ^= 0x01;
             return f;
         },
         1, false},
        {"last record's second half zeros",
         [](std::string f, uintmax_t first, uintmax_t second) {
             return f.replace(size_t(first + (second - first) / 2),
                              size_t(second - first - (second - first) / 2),
                              size_t(second - first - (second - first) / 2), '\0');
         },
         1, false},
        {"last record's second half garbage",
         [&](std::string f, uintmax_t first, uintmax_t second) {
             return overwrite(f, first + (second - first) / 2, "\x7f\x13garbage\x01");
         },
         1, false},
        {"garbage after the last record",
         [&](std::string f, uintmax_t, uintmax_t second) {
             return overwrite(f, second, std::string("\x05\0\0\0garbage", 11));
         },
         2, true},
        {"garbage grown after the end of the file",
         [](std::string f, uintmax_t, uintmax_t) {
             return f + std::string("\x05\0\0\0garbage", 11);
         },
         2, true},
        {"first record damaged, the second intact",
         [](std::string f, uintmax_t first, uintmax_t) {
             f[first - 2] ^= 0x40;
             return f;
         },
         0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        eng::Trace::ClearRecorded();
        auto [first, second] = WriteTwoFrames(dir_);
        const std::string damaged = c.damage(ReadFile(StoreFile()), first, second);
        WriteFile(StoreFile(), damaged);
        {
            ProgressStore s;
            ASSERT_TRUE(s.Open(dir_));
            EXPECT_EQ(s.GetInt("X"), c.expected);
            EXPECT_EQ(s.GetInt("Y"), c.expected);
            const std::string warning = OnlyWarning();
            EXPECT_NE(warning.find("dropped"), std::string::npos) << warning;
            EXPECT_NE(warning.find("progress.store"), std::string::npos) << warning;
            if (c.damaged) {
                EXPECT_NE(warning.find("progress.store.damaged-1"), std::string::npos) << warning;
                EXPECT_EQ(ReadFile(dir_ / "progress.store.damaged-1"), damaged);
            } else {
                EXPECT_NE(warning.find("a write cut short"), std::string::npos) << warning;
                EXPECT_EQ(LogSize(StoreFile()), c.lastFrameKept ? second : first);
                EXPECT_FALSE(fs::exists(dir_ / "progress.store.damaged-1"));
            }
            s.SetInt("Z", 3);  // appended where the damage was cut off
        }
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        EXPECT_EQ(s.GetInt("Z"), 3);
        EXPECT_EQ(s.GetInt("X"), c.expected);
        EXPECT_EQ(Warnings().size(), 1u);  // nothing more to drop
    }
}

TEST_F(ProgressStoreTest, EveryDamagedByteOfARecordIsCaught) {
    auto [first, second] = WriteTwoFrames(dir_);
    const std::string good = ReadFile(StoreFile());
    for (uintmax_t i = first; i < second; ++i) {
        SCOPED_TRACE("byte " + std::to_string(i));
        std::string bad = good;
        bad[i] ^= 0x10;
        WriteFile(StoreFile(), bad);
        fs::remove(dir_ / "progress.store.damaged-1");
        {
            ProgressStore s;
            ASSERT_TRUE(s.Open(dir_));
            // The whole frame goes, never half of it.
            EXPECT_EQ(s.GetInt("X"), 1);
            EXPECT_EQ(s.GetInt("Y"), 1);
            // The last record, bad and nothing after it: the write a power cut interrupted,
            // cut off without a copy.
            EXPECT_FALSE(fs::exists(dir_ / "progress.store.damaged-1"));
            EXPECT_EQ(LogSize(StoreFile()), first);
        }
        eng::Trace::ClearRecorded();
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        EXPECT_TRUE(Warnings().empty()) << "the repair left a sound file";
        EXPECT_EQ(s.GetInt("X"), 1);
    }
}

TEST_F(ProgressStoreTest, ForeignFileIsKeptAsideUntouched) {
    std::string newerVersion = "BRASTPRG";
    newerVersion += std::string("\x63\0\0\0payload", 11);
    const std::pair<const char*, std::string> cases[] = {
        {"text", "cash=3000\n"},
        {"empty", ""},
        {"shorter than a header", "BRAS"},
        {"unknown format version", newerVersion},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        eng::Trace::ClearRecorded();
        WriteFile(StoreFile(), bytes);
        WriteFile(dir_ / "progress.store.foreign-1", "an older one");
        {
            ProgressStore s;
            ASSERT_TRUE(s.Open(dir_));
            EXPECT_TRUE(s.All().empty());
            const std::string warning = OnlyWarning();
            EXPECT_NE(warning.find("progress.store.foreign-2"), std::string::npos) << warning;
            EXPECT_NE(warning.find("empty store"), std::string::npos) << warning;
            s.SetInt("K", 1);
        }
        EXPECT_EQ(ReadFile(dir_ / "progress.store.foreign-2"), bytes);
        EXPECT_EQ(ReadFile(dir_ / "progress.store.foreign-1"), "an older one");
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        EXPECT_EQ(s.GetInt("K"), 1);
        EXPECT_EQ(Warnings().size(), 1u);
    }

    // Not even a file.
    fs::remove_all(dir_);
    fs::create_directories(StoreFile() / "inside");
    ProgressStore s;
    ASSERT_TRUE(s.Open(dir_));
    EXPECT_TRUE(fs::is_directory(dir_ / "progress.store.foreign-1" / "inside"));
}

TEST_F(ProgressStoreTest, SecondProcessIsRefusedAndWorksInMemory) {
    ProgressStore owner;
    ASSERT_TRUE(owner.Open(dir_));
    // Committed before the fork, so the value is in the file and a refused store that read it
    // anyway would return 1 and not 0.
    owner.SetInt("K", 1);
    owner.Commit();

    // The child also holds a copy of `owner`, but leaves through _exit, so that copy is not
    // destroyed there. The child's own `s` is destroyed when the body returns, which means that
    // its closing must not touch the file either.
    int code = RunInChild([&] {
        ProgressStore s;
        std::string error;
        if (s.Open(dir_, &error)) return 1;
        if (error != "progress store in " + dir_.string() + " is in use by another process")
            return 2;
        // The refused store has to behave as an empty one held in memory, not as a read-only view
        // of the owner's data.
        if (s.IsOpen() || s.GetInt("K") != 0) return 3;
        if (!s.InUseByAnotherProcess()) return 5;
        s.SetInt("K", 99);
        s.Commit();
        if (s.GetInt("K") != 99) return 4;
        return 0;
    });
    EXPECT_EQ(code, 0);
    owner.Close();
    ASSERT_TRUE(owner.Open(dir_));
    EXPECT_EQ(owner.GetInt("K"), 1);  // the refused process wrote nothing
    owner.Close();

    // With the owner closed, another process must be able to open the folder: Close has to give up
    // the hold, not just the end of the process.
    EXPECT_EQ(RunInChild([&] {
                  ProgressStore s;
                  return s.Open(dir_) && s.GetInt("K") == 1 ? 0 : 1;
              }),
              0);
}

TEST_F(ProgressStoreTest, UnusableFolderIsRefusedAndWorksInMemory) {
    // A regular file as the parent folder makes creation fail whatever the user's rights are;
    // removing permissions would not stop an administrator.
    WriteFile(root_ / "file", "x");
    ProgressStore s;
    std::string error;
    EXPECT_FALSE(s.Open(root_ / "file" / "data", &error));
    EXPECT_NE(error.find("cannot create the data folder"), std::string::npos) << error;
    EXPECT_FALSE(s.IsOpen());
    // Callers can tell the two refusals apart by this flag, here false because no other process is
    // involved.
    EXPECT_FALSE(s.InUseByAnotherProcess());
    s.SetInt("K", 4);
    s.Commit();
    EXPECT_EQ(s.GetInt("K"), 4);
}

TEST_F(ProgressStoreTest, CompactionKeepsEveryValue) {
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i)
        keys.push_back("a-rather-long-key-name-number-" + std::to_string(i));
    uintmax_t written = 0, largest = 0;
    {
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        s.SetInt("early", 1);
        s.Commit();
        // Only the file holds "early" now; a compaction must not lose it.
        s.ResetInMemory();
        EXPECT_FALSE(s.HasKey("early"));
        for (int frame = 1; frame <= 200; ++frame) {
            auto before = LogSize(StoreFile());
            for (auto& k : keys)
                s.SetInt(k, frame);
            s.Commit();
            auto after = LogSize(StoreFile());
            written += after > before ? after - before : after;
            largest = std::max(largest, after);
        }
    }
    EXPECT_GT(written, 4 * largest);  // the log was rewritten along the way...
    EXPECT_LT(largest, 80u * 1024);   // ...and stayed near the compaction threshold
    EXPECT_FALSE(fs::exists(dir_ / "progress.store.tmp"));
    // A compaction cut short before its rename leaves a half-written snapshot behind; the store
    // itself is whole and the leftover is not read.
    WriteFile(dir_ / "progress.store.tmp", "BRASTPRG\x01");
    ProgressStore s;
    ASSERT_TRUE(s.Open(dir_));
    EXPECT_FALSE(fs::exists(dir_ / "progress.store.tmp"));
    EXPECT_EQ(s.GetInt("early"), 1);
    for (auto& k : keys)
        EXPECT_EQ(s.GetInt(k), 200) << k;
    EXPECT_TRUE(Warnings().empty());
}

// Sets "A", "B" and padding keys to the frame number, frame after frame, until killed; reports
// each frame number on `out` once its commit has returned.
[[noreturn]] void WriterChild(const fs::path& dir, int out) {
    ProgressStore s;
    if (!s.Open(dir)) _exit(3);
    // Continues from what the last killed writer left, so frame numbers keep rising over the
    // rounds. In a new store "A" is absent and counting starts at 1.
    int32_t frame = s.GetInt("A");
    for (;;) {
        ++frame;
        // "A" is set first and "B" last with the padding in between, so a frame saved in part
        // would show as values that differ.
        s.SetInt("A", frame);
        for (int i = 0; i < 20; ++i)
            s.SetInt("padding-so-that-compaction-comes-round-often-" + std::to_string(i), frame);
        s.SetInt("B", frame);
        s.Commit();
        // Sent after Commit has returned, which makes each number a promise that the parent can
        // hold the file to. Four bytes go into a pipe in one piece.
        if (write(out, &frame, sizeof frame) != sizeof frame) _exit(4);
    }
}

TEST_F(ProgressStoreTest, KilledWriterLeavesWholeFrames) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    int32_t last = 0;
    int compactions = 0;
    uintmax_t lastSize = 0;
    // At least 40 kills, and more on a slow disk until some have fallen among compactions.
    for (int round = 0; round < 40 || (compactions < 3 && round < 400); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            WriterChild(dir_, fds[1]);
        }
        close(fds[1]);
        int32_t reported = last;
        auto readReports = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return;
            int32_t frames[1024];
            ssize_t n = read(fds[0], frames, sizeof frames);  // whole numbers: writes are atomic
            if (n >= ssize_t(sizeof frames[0])) reported = frames[n / sizeof frames[0] - 1];
        };
        // Delays as short as zero hit the child while it opens and repairs the store.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs(rng));
        while (std::chrono::steady_clock::now() < deadline)
            readReports(1);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        for (int32_t before = reported - 1; before != reported;) {
            before = reported;
            readReports(0);
        }
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer exited early with " << WEXITSTATUS(status);

        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        int32_t a = s.GetInt("A");
        EXPECT_EQ(s.GetInt("B"), a);
        for (auto& [key, value] : s.All())
            EXPECT_EQ(value, a) << key;
        EXPECT_GE(a, reported);      // every frame whose commit returned is there
        EXPECT_LE(a, reported + 1);  // and at most the one in progress besides
        EXPECT_GE(a, last);
        last = a;
        s.Close();
        auto size = LogSize(StoreFile());
        if (size < lastSize) ++compactions;
        lastSize = size;
    }
    EXPECT_GE(compactions, 3);
}

// Builds a store until a compaction has just rewritten it: the file is then only a snapshot.
std::map<std::string, int32_t> CompactedStore(const fs::path& dir) {
    std::map<std::string, int32_t> keys = {{"TotalCash", 99999},
                                           {"UnlockedLevels", 12},
                                           {"TotalGranades", 4},
                                           {"PrimaryWeaponIndex", 3}};
    for (int i = 0; i < 20; ++i)
        keys["PlayerLock" + std::to_string(i)] = i % 2;
    ProgressStore s;
    EXPECT_TRUE(s.Open(dir));
    for (auto& [k, v] : keys)
        s.SetInt(k, v);
    s.Commit();
    const std::string padding(2000, 'p');
    for (int frame = 1;; ++frame) {
        auto before = LogSize(dir / "progress.store");
        s.SetInt(padding, frame);
        s.Commit();
        if (LogSize(dir / "progress.store") < before) {
            keys[padding] = frame;
            return keys;
        }
    }
}

TEST_F(ProgressStoreTest, OneBadByteInASnapshotCostsAtMostTheKeyItTouched) {
    const auto keys = CompactedStore(dir_);
    const std::string good = ReadFile(StoreFile());
    // Every byte of the header and of the first parts, then a sample of the others (the zeros
    // after the log are the next frames' space).
    const size_t end = LogSize(StoreFile());
    for (size_t i = 0; i < end; i += i < 64 ? 1 : 29) {
        SCOPED_TRACE("byte " + std::to_string(i));
        for (auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename() != "progress.lock") fs::remove(entry.path());
        eng::Trace::ClearRecorded();
        std::string bad = good;
        bad[i] ^= 0x04;
        WriteFile(StoreFile(), bad);
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        int lost = 0;
        for (auto& [k, v] : keys) {
            if (!s.HasKey(k))
                ++lost;
            else
                EXPECT_EQ(s.GetInt(k), v) << "a value is never invented";
        }
        if (i < 12) {
            // A damaged header: the file is not recognised, and kept whole beside the store.
            ASSERT_EQ(Warnings().size(), 1u);
            EXPECT_EQ(ReadFile(dir_ / "progress.store.foreign-1"), bad);
            continue;
        }
        EXPECT_LE(lost, 1) << "only the part holding the damaged byte goes";
        const std::string warning = OnlyWarning();
        EXPECT_NE(warning.find("progress.store.damaged-1"), std::string::npos) << warning;
        EXPECT_EQ(ReadFile(dir_ / "progress.store.damaged-1"), bad);
    }
}

// CRC-32 as the store computes it, to write a file of the first format by hand.
uint32_t Crc(const std::string& bytes) {
    // Starts from all ones, goes bit by bit from the lowest, and inverts at the end, so an empty
    // input gives 0.
    uint32_t c = ~0u;
    // Unsigned matters: a negative char would be widened with ones and disturb the upper 24 bits
    // of the sum.
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}
// Lowest byte first whatever the machine's own order: 5000 is 0x1388 and gives the bytes 88 13 00
// 00.
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(v >> (8 * i));
    return s;
}

TEST_F(ProgressStoreTest, AFileOfTheFirstFormatIsReadAndUpgraded) {
    std::string payload = Le32(2) + Le32(9) + "TotalCash" + Le32(5000) + Le32(1) + "A" + Le32(-3);
    std::string record = Le32(uint32_t(payload.size())) +
                         Le32(Crc(Le32(uint32_t(payload.size())) + payload)) + payload;
    fs::create_directories(dir_);
    WriteFile(StoreFile(), "BRASTPRG" + Le32(1) + record);
    {
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        EXPECT_EQ(s.GetInt("TotalCash"), 5000);
        EXPECT_EQ(s.GetInt("A"), -3);
        s.SetInt("B", 1);
    }
    EXPECT_EQ(ReadFile(StoreFile()).substr(8, 4), Le32(3));
    ProgressStore s;
    ASSERT_TRUE(s.Open(dir_));
    EXPECT_EQ(s.All(), (std::vector<std::pair<std::string, int32_t>>{
                           {"A", -3}, {"B", 1}, {"TotalCash", 5000}}));
    EXPECT_TRUE(Warnings().empty());
}

// The counterpart of Warnings for the lines that report progress which could not be saved.
std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (auto& line : eng::Trace::Recorded())
        if (line.starts_with("log error: ")) out.push_back(line);
    return out;
}

TEST_F(ProgressStoreTest, AStoreThatCouldNotBeCreatedIsTriedAgainAtEachCommit) {
    // A file where the data folder should be stands for a disk that refuses to create it.
    WriteFile(root_ / "blocked", "x");
    const fs::path dir = root_ / "blocked" / "data";
    {
        ProgressStore s;
        EXPECT_FALSE(s.Open(dir));
        s.SetInt("TotalCash", 3000);
        s.Commit();
        // A second failing commit in a row, to show that the failure is logged once and not again
        // with each frame.
        s.Commit();
        EXPECT_EQ(s.GetInt("TotalCash"), 3000);
        fs::remove(root_ / "blocked");  // space again
        s.SetInt("CurrentLevel", 2);
        // This one commit has to create the folder and the file and save both keys, including the
        // one set while nothing worked.
        s.Commit();
        EXPECT_TRUE(s.IsOpen());
    }
    ASSERT_EQ(Errors().size(), 1u) << "one line when it fails, none at the end";
    EXPECT_NE(Errors()[0].find("tried again"), std::string::npos) << Errors()[0];
    ProgressStore s;
    ASSERT_TRUE(s.Open(dir));
    EXPECT_EQ(s.GetInt("TotalCash"), 3000) << "what was written before it worked is saved too";
    EXPECT_EQ(s.GetInt("CurrentLevel"), 2);
}

TEST_F(ProgressStoreTest, ProgressNeverSavedIsSaidWhenTheGameEnds) {
    WriteFile(root_ / "blocked", "x");
    {
        ProgressStore s;
        EXPECT_FALSE(s.Open(root_ / "blocked" / "data"));
        s.SetInt("TotalCash", 3000);
        s.Commit();
        // Removes the line logged when the failure began, leaving the one written as the store is
        // destroyed.
        eng::Trace::ClearRecorded();
    }
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("none of this run's progress was saved"), std::string::npos)
        << Errors()[0];
    // A store that saved everything says nothing.
    eng::Trace::ClearRecorded();
    {
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        s.SetInt("K", 1);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ProgressStoreTest, AFileSizeLimitFailsTheWriteInsteadOfKillingTheGame) {
    int code = RunInChild([&] {
        ProgressStore s;
        if (!s.Open(dir_)) return 1;
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit small = limit;
        small.rlim_cur = fs::file_size(dir_ / "progress.store") + 100;
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 2;
        // Larger than the space kept ahead of the end: the file has to grow.
        s.SetInt(std::string(100000, 'k'), 1);
        s.Commit();  // over the limit: fails, kept pending
        if (Errors().empty()) return 3;
        setrlimit(RLIMIT_FSIZE, &limit);  // the limit lifted: the next commit saves it
        s.Commit();
        s.Close();
        ProgressStore again;
        return again.Open(dir_) && again.GetInt(std::string(100000, 'k')) == 1 ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
}

// A store larger than any the game writes (a sparse file with a good header) is kept aside
// unread, whatever its size; the store never writes one that large itself.
TEST_F(ProgressStoreTest, AStoreLargerThanAnyTheGameWritesIsKeptAsideUnread) {
    for (uintmax_t size : {uintmax_t(64) << 20 | 1, uintmax_t(100) << 30}) {
        SCOPED_TRACE(size);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(StoreFile(), "BRASTPRG" + Le32(3));
        fs::resize_file(StoreFile(), size);
        eng::Trace::ClearRecorded();
        ProgressStore s;
        ASSERT_TRUE(s.Open(dir_));
        EXPECT_TRUE(s.All().empty());
        const std::string warning = OnlyWarning();
        EXPECT_NE(warning.find("is larger than any progress store"), std::string::npos) << warning;
        EXPECT_EQ(fs::file_size(dir_ / "progress.store.foreign-1"), size);
    }
    ProgressStore s;
    ASSERT_TRUE(s.Open(dir_));
    s.SetInt("TotalCash", 1);
    s.SetInt(std::string((16 << 20) + 1, 'k'), 1);
    eng::Trace::ClearRecorded();
    s.Commit();
    EXPECT_FALSE(s.Saved());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("File too large"), std::string::npos) << Errors()[0];
    EXPECT_LT(fs::file_size(StoreFile()), uintmax_t(1) << 20);
}

TEST(ProgressStoreDefaults, DefaultDataDirFollowsTheEnvironment) {
    // Copies the value, since the pointer from getenv may stop being valid once the variable is
    // set again. nullopt stands for unset, which restore treats differently from empty.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        v ? setenv(name, v->c_str(), 1) : unsetenv(name);
    };
    auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An empty XDG_DATA_HOME has to count as unset; otherwise the result would not begin with the
    // home folder.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/brastion"},
        {"", "/home/p", "/home/p/.local/share/brastion"},
        {nullptr, "/home/p", "/home/p/.local/share/brastion"},
    };
    for (const auto& c : cases) {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        // Not fatal, so that a mismatch still reaches the two calls that put the environment back
        // for later tests.
        EXPECT_EQ(ProgressStore::DefaultDataDir(), fs::path(c.expected));
    }
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
