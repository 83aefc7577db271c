// brastion: `play` opens the game in a window; `run` is the headless automation console.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/console.h"
#include "engine/log.h"
#include "engine/runtime.h"

#ifdef BRASTION_HAS_WINDOW
#include "engine/desktop/window.h"
#endif

namespace {

int Usage() {
    std::cerr << "usage: brastion play [--data DIR] [--seed N]\n"
                 "       brastion run [--script FILE] [--data DIR] [--seed N] [--fps N]\n";
    return 2;
}

struct Args {
    std::string mode, script, data;
    uint32_t seed = 1;
    int fps = 60;
};

bool ParseNumber(const char* s, long long& v) {
    auto r = std::from_chars(s, s + std::strlen(s), v);
    return r.ec == std::errc() && *r.ptr == '\0';
}

bool Parse(int argc, char** argv, Args& a) {
    if (argc < 2) return false;
    a.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string opt = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        long long n = 0;
        if (opt == "--script") {
            a.script = v;
        } else if (opt == "--data") {
            a.data = v;
        } else if (opt == "--seed" && ParseNumber(v, n) && n >= 0 && n <= UINT32_MAX) {
            a.seed = static_cast<uint32_t>(n);
        } else if (opt == "--fps" && ParseNumber(v, n) && n > 0 && n <= 1000) {
            a.fps = static_cast<int>(n);
        } else {
            return false;
        }
    }
    return a.mode == "run" || a.mode == "play";
}

int RunConsole(const Args& a) {
    std::ifstream file;
    if (!a.script.empty()) {
        file.open(a.script);
        if (!file) {
            std::cerr << "error: cannot read script " << a.script << "\n";
            return 2;
        }
    }
    eng::RuntimeOptions o;
    o.dataDir = a.data;
    o.seed = a.seed;
    o.fps = a.fps;
    o.traceSink = [](std::string_view line) { std::cout << line << '\n' << std::flush; };
    eng::Runtime::Start(o);
    eng::Runtime::BootFirstScene(a.fps);
    int code = eng::Console::Run(a.script.empty() ? std::cin : file, std::cout, std::cerr, a.fps);
    eng::Runtime::Stop();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!Parse(argc, argv, a)) return Usage();
    if (a.mode == "run") return RunConsole(a);
#ifdef BRASTION_HAS_WINDOW
    eng::desktop::WindowOptions w;
    w.dataDir = a.data;
    w.seed = a.seed;
    return eng::desktop::RunWindow(w);
#else
    std::cerr << "this build has no window; try: brastion run\n";
    return 1;
#endif
}
