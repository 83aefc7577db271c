// The progress store's reader: an input is a store file, opened from an in-memory file system.
// Whatever it holds, the store opens, takes a write, and opens again with that write kept and
// nothing more to repair.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/progress_store.h"
#include "support/power_cut_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::Trace::SetSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    testing_support::PowerCutFiles::Disk disk;
    disk.dirs = {"/data"};
    disk.files["/data/progress.store"] = std::string(reinterpret_cast<const char*>(data), size);
    testing_support::PowerCutFiles files(disk);
    {
        eng::ProgressStore s(files);
        if (!s.Open("/data")) std::abort();
        s.SetInt("fuzz", 7);
        s.Commit();
        if (!s.Saved()) std::abort();
    }
    eng::ProgressStore again(files);
    if (!again.Open("/data") || again.GetInt("fuzz") != 7) {
        std::fprintf(stderr, "fuzz: the store lost a write it acknowledged\n");
        std::abort();
    }
    return 0;
}
