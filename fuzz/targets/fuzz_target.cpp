#include "fuzz/targets/fuzz_target.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/log.h"
#include "engine/runtime.h"

namespace fuzzing {

const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "brastion-libfuzzer-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }();
    return dir;
}

void StartGameOnce() {
    static bool started = [] {
        eng::RuntimeOptions o;
        o.dataDir = ScratchDir() + "/data";
        o.seed = 1;
        // The log of a case is not what is looked for; a crash or a sanitizer report is.
        o.traceSink = [](std::string_view) {};
        if (!eng::Runtime::Start(o) || !eng::Runtime::BootFirstScene(60)) {
            std::fprintf(stderr, "fuzz: the game did not start\n");
            std::abort();
        }
        return true;
    }();
    (void)started;
}

}  // namespace fuzzing
