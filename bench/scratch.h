// What the benchmarks that need a data folder share: a scratch folder, and the runtime started
// on one for the length of a benchmark.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/runtime.h"

namespace bench {

// A fresh folder under the system's temporary one (empty path when none could be made),
// removed with all it holds at the end.
struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(const std::string& prefix = "brastion-bench") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDir() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

// The runtime started with `options` on a scratch data folder, stopped at the end.
class ScratchRuntime {
public:
    explicit ScratchRuntime(const std::string& prefix, eng::RuntimeOptions options = {})
        : dir_(prefix) {
        options.dataDir = dir_.path;
        started_ = eng::Runtime::Start(options);
    }
    ~ScratchRuntime() {
        if (started_) eng::Runtime::Stop();
    }
    ScratchRuntime(const ScratchRuntime&) = delete;
    ScratchRuntime& operator=(const ScratchRuntime&) = delete;
    bool started() const { return started_; }

private:
    ScratchDir dir_;
    bool started_ = false;
};

}  // namespace bench
