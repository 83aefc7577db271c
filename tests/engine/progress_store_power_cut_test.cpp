// The progress store under power cuts and failing calls: after every file-system call of a
// session, every state a power cut could leave on the disk is opened again, and must hold every
// frame whose commit had returned saved, whole, and nothing of a frame not yet begun.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <random>
#include <string>

#include "engine/log.h"
#include "engine/progress_store.h"
#include "support/power_cut_files.h"

using eng::ProgressStore;
using testing_support::PowerCutFiles;
using Call = PowerCutFiles::Call;
using Entries = PowerCutFiles::Entries;

namespace {

const std::string kHome = "/sim/home";
const std::string kData = kHome + "/brastion";
// A long key, rewritten every frame, brings compaction round within a few dozen frames.
const std::string kBig(900, 'b');

using Values = std::map<std::string, int32_t>;

// What frame `n` writes: its number, a value and the long key, and every fifth frame a new key.
void WriteFrame(ProgressStore& s, int n, Values& expected) {
    auto set = [&](const std::string& k, int32_t v) {
        s.SetInt(k, v);
        expected[k] = v;
    };
    set("frame", n);
    set("TotalCash", 3000 + n);
    set(kBig, n);
    if (n % 5 == 0) set("key" + std::to_string(n), -n);
}

struct Session {
    int frames = 60;
    Entries model = Entries::kDurableAfterFolderSync;
    bool existingStore = false;  // a store from an earlier session is there at the start
    struct Fault {
        Call kind;
        int nth;
        int err;
    };
    std::vector<Fault> faults;
};

// What each crash state opened to; a failure names the state and the frame it should hold.
struct Checker {
    std::vector<Values> afterFrame;  // expected values once frame i is committed
    int acknowledged = 0;            // the last frame whose commit returned saved
    int begun = 0;                   // the last frame written to the store
    int states = 0;
    std::vector<std::string> faults;
    std::mt19937 rng{1234};

    void Check(const PowerCutFiles& files, Entries model) {
        for (const auto& disk : files.CrashStates(model, rng)) {
            ++states;
            PowerCutFiles after(disk);
            eng::Trace::ClearRecorded();
            ProgressStore s(after);
            if (!s.Open(kData)) {
                faults.push_back(disk.how + ": the store does not open");
                continue;
            }
            int frame = s.GetInt("frame");
            const auto all = s.All();
            const Values got(all.begin(), all.end());
            std::string where = disk.how + " (acknowledged " + std::to_string(acknowledged) +
                                ", found " + std::to_string(frame) + ")";
            if (frame < acknowledged || frame > begun)
                faults.push_back(where + ": a saved frame is lost");
            else if (got != afterFrame[size_t(frame)])
                faults.push_back(where + ": not the values of a whole frame");
            for (auto& line : eng::Trace::Recorded())
                if (line.find("damaged") != std::string::npos ||
                    line.find("foreign") != std::string::npos)
                    faults.push_back(where + ": a power cut taken for damage: " + line);
            if (faults.size() > 10) return;
        }
    }
};

Checker Play(const Session& session) {
    eng::Trace::SetRecording(true);
    Checker c;
    PowerCutFiles files;
    files.AddDir(kHome);
    Values expected;
    c.afterFrame.push_back(expected);
    if (session.existingStore) {
        ProgressStore earlier(files);
        EXPECT_TRUE(earlier.Open(kData));
        for (int n = 1; n <= 3; ++n) {
            WriteFrame(earlier, n, expected);
            earlier.Commit();
            c.afterFrame.push_back(expected);
        }
        earlier.Close();
        c.acknowledged = c.begun = 3;
        // Everything of the earlier session is on the disk.
        files = PowerCutFiles(files.Current());
    }
    for (auto& f : session.faults)
        files.Fail(f.kind, f.nth, f.err);
    files.afterCall = [&](Call) { c.Check(files, session.model); };
    {
        ProgressStore s(files);
        s.Open(kData);
        for (int i = 0; i < session.frames && c.faults.empty(); ++i) {
            int n = c.begun + 1;
            WriteFrame(s, n, expected);
            c.afterFrame.push_back(expected);
            c.begun = n;
            s.Commit();
            if (s.Saved()) c.acknowledged = n;
        }
        files.afterCall = nullptr;
    }
    c.Check(files, session.model);
    return c;
}

TEST(ProgressStorePowerCut, NoSavedFrameIsLostInAnyCrashState) {
    struct Case {
        const char* what;
        Session session;
        int minFramesSaved;
    };
    constexpr Entries kAtOnce = Entries::kDurableAtOnce, kSynced = Entries::kDurableAfterFolderSync;
    const Case cases[] = {
        {"a first session, entries durable at once", {60, kAtOnce, false, {}}, 60},
        // The data folder is new: its own entry in its parent must reach the disk too.
        {"a first session, entries durable once their folder is synced",
         {60, kSynced, false, {}},
         60},
        {"a later session", {60, kSynced, true, {}}, 63},
        // The folder sync after a compaction's rename fails: later frames must not be
        // acknowledged in the renamed file before it is synced.
        {"the folder sync of a compaction fails",
         {80, kSynced, true, {{Call::kDirSync, 1, EIO}}},
         80},
        {"a commit's write fails", {40, kSynced, true, {{Call::kPwrite, 5, ENOSPC}}}, 40},
        {"a commit's sync fails", {40, kSynced, true, {{Call::kFdatasync, 7, EIO}}}, 40},
        {"the compaction's write fails", {80, kSynced, true, {{Call::kFsync, 1, EIO}}}, 80},
        {"the parent folder's sync fails", {20, kSynced, false, {{Call::kDirSync, 1, EIO}}}, 20},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Checker c = Play(k.session);
        EXPECT_GT(c.states, 100);
        EXPECT_GE(c.acknowledged, k.minFramesSaved - 1) << "the store stopped saving";
        for (auto& f : c.faults)
            ADD_FAILURE() << f;
    }
}

// A failed read or lock at start is tried again: the player's progress is read and kept.
TEST(ProgressStorePowerCut, AFailureAtStartIsTriedAgain) {
    const Call kinds[] = {Call::kPread, Call::kOpen, Call::kLock};
    for (Call kind : kinds) {
        SCOPED_TRACE(int(kind));
        PowerCutFiles files;
        {
            ProgressStore first(files);
            ASSERT_TRUE(first.Open(kData));
            first.SetInt("TotalCash", 5000);
        }
        files.Fail(kind, 1, EIO);
        ProgressStore s(files);
        ASSERT_TRUE(s.Open(kData));
        EXPECT_EQ(s.GetInt("TotalCash"), 5000);
        s.SetInt("TotalCash", 6000);
        s.Commit();
        EXPECT_TRUE(s.Saved());
        s.Close();
        ASSERT_TRUE(s.Open(kData));
        EXPECT_EQ(s.GetInt("TotalCash"), 6000);
    }
}

}  // namespace
