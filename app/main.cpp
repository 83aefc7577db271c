// brastion: `play` opens the game in a window; `run` is the headless automation console.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/console.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/runtime.h"
#include "platform/AdNetworks.h"

#ifdef BRASTION_HAS_WINDOW
#include "engine/desktop/picture.h"
#include "engine/desktop/record.h"
#include "engine/desktop/window.h"
#endif

namespace {

int Usage() {
    std::cerr
        << "usage: brastion play [--data DIR] [--seed N] [--open-links] [--touch] [--size WxH]\n"
           "                     [--record FILE] [--layout FILE]\n"
           "       brastion run [--script FILE] [--data DIR] [--seed N] [--fps N]\n"
           "       brastion run --replay FILE [--until SECONDS] [--script FILE] [--data DIR]\n"
           "       brastion picture TEMPLATE OUT.png [--size WxH] [--yaw DEG] [--pitch DEG]\n";
    return 2;
}

struct Args {
    std::string mode, script, data;
    uint32_t seed = 1;
    int fps = 60;
    bool openLinks = false;          // play: addresses the game opens go to the desktop browser
    bool touch = false;              // play: the mouse is one finger, as on a phone
    int width = 1280, height = 720;  // play: the window's size
    std::string screenshot;          // play, for QA: a PNG of the window after `frames` frames
    int frames = 30;
    std::string record;  // play: the game is recorded into this file
    std::string layout;  // play, for QA: what the window shows, as rectangles, kept in this file
    std::string replay;  // run: a record played again headless
    double until = -1;   // run --replay: stop once the recorded frame times reach this
    bool seedGiven = false, fpsGiven = false;
};

bool ParseNumber(const char* s, long long& v) {
    auto r = std::from_chars(s, s + std::strlen(s), v);
    return r.ec == std::errc() && *r.ptr == '\0';
}

bool ParseSeconds(const char* s, double& v) {
    return eng::ParseNumber(s, v) && v >= 0;
}

// "WxH", each from 160 to 8192 pixels.
bool ParseSize(const char* s, int& w, int& h) {
    const char* x = std::strchr(s, 'x');
    if (!x) return false;
    long long a = 0, b = 0;
    std::string first(s, x);
    if (!ParseNumber(first.c_str(), a) || !ParseNumber(x + 1, b)) return false;
    if (a < 160 || b < 160 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

bool Parse(int argc, char** argv, Args& a) {
    if (argc < 2) return false;
    a.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--open-links") {
            a.openLinks = true;
            continue;
        }
        if (opt == "--touch") {
            a.touch = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        long long n = 0;
        if (opt == "--script") {
            a.script = v;
        } else if (opt == "--data") {
            a.data = v;
        } else if (opt == "--seed" && ParseNumber(v, n) && n >= 0 && n <= UINT32_MAX) {
            a.seed = static_cast<uint32_t>(n);
            a.seedGiven = true;
        } else if (opt == "--fps" && ParseNumber(v, n) && n > 0 && n <= 1000) {
            a.fps = static_cast<int>(n);
            a.fpsGiven = true;
        } else if (opt == "--record" && *v) {
            a.record = v;
        } else if (opt == "--layout" && *v) {
            a.layout = v;
        } else if (opt == "--replay" && *v) {
            a.replay = v;
        } else if (opt == "--until" && ParseSeconds(v, a.until)) {
        } else if (opt == "--size") {
            if (!ParseSize(v, a.width, a.height)) return false;
        } else if (opt == "--screenshot" && *v) {
            a.screenshot = v;
        } else if (opt == "--frames" && ParseNumber(v, n) && n > 0 && n <= 100000) {
            a.frames = static_cast<int>(n);
        } else {
            return false;
        }
    }
    // The window's options mean nothing to the headless console.
    if (a.mode == "run" && (a.openLinks || a.touch || !a.screenshot.empty() || a.width != 1280 ||
                            a.height != 720 || !a.record.empty() || !a.layout.empty()))
        return false;
    if (a.mode == "play" && (!a.replay.empty() || a.until >= 0)) return false;
    // A replay plays with the record's seed and frame times; --until needs a replay.
    if (!a.replay.empty() && (a.seedGiven || a.fpsGiven)) return false;
    if (a.replay.empty() && a.until >= 0) return false;
    return a.mode == "run" || a.mode == "play";
}

// Starts the runtime; a data folder that another game is using refuses the run, said on
// standard error.
bool StartRuntime(const eng::RuntimeOptions& o) {
    std::string error;
    if (eng::Runtime::Start(o, &error)) return true;
    std::cerr << "error: " << error
              << "; not started (close the other game or give another "
                 "--data folder)\n";
    return false;
}

// The --script file, when one is given; false (said on standard error) when it cannot be read.
bool OpenScript(const Args& a, std::ifstream& file) {
    if (a.script.empty()) return true;
    file.open(a.script);
    if (file) return true;
    std::cerr << "error: cannot read script " << a.script << "\n";
    return false;
}

int RunConsole(const Args& a) {
    std::ifstream file;
    if (!OpenScript(a, file)) return 2;
    eng::RuntimeOptions o;
    o.dataDir = a.data;
    o.seed = a.seed;
    o.fps = a.fps;
    o.traceSink = [](std::string_view line) { std::cout << line << '\n' << std::flush; };
    if (!StartRuntime(o)) return 1;
    eng::Runtime::BootFirstScene(a.fps);
    int code = eng::Console::Run(a.script.empty() ? std::cin : file, std::cout, std::cerr, a.fps);
    eng::Runtime::Stop();
    return code;
}

// Without a display, `play` shows what the game does through a short console run.
int RunConsoleDemo(const Args& a) {
    std::istringstream script(
        "print scene\n"
        "frames 30\n"
        "print store\n"
        "print constants\n");
    eng::RuntimeOptions o;
    o.dataDir = a.data;
    o.seed = a.seed;
    o.fps = a.fps;
    o.traceSink = [](std::string_view line) { std::cout << line << '\n' << std::flush; };
    if (!StartRuntime(o)) return 1;
    eng::Runtime::BootFirstScene(a.fps);
    int code = eng::Console::Run(script, std::cout, std::cerr, a.fps);
    eng::Runtime::Stop();
    return code;
}

#ifdef BRASTION_HAS_WINDOW
// `run --replay`: a record of the window played again headless, its trace on standard output.
// After the replayed frames a script (or, with --until, standard input) may inspect the game.
int RunReplay(const Args& a) {
    std::ifstream file;
    if (!OpenScript(a, file)) return 2;
    eng::desktop::ReplayOptions o;
    o.record = a.replay;
    o.dataDir = a.data;
    o.until = a.until;
    o.traceSink = [](std::string_view line) { std::cout << line << '\n' << std::flush; };
    if (!a.script.empty() || a.until >= 0) {
        o.then = [&a, &file] {
            return eng::Console::Run(a.script.empty() ? std::cin : file, std::cout, std::cerr, 60);
        };
    }
    // As in the window, rewarded videos are on offer and end as the recorded player let them.
    plat::AdSimulation::SetLive(true);
    return eng::desktop::RunReplay(o);
}

bool ParseFloat(const char* s, float& v) {
    return eng::ParseNumber(s, v);
}

// `picture`: a model template drawn offscreen into a PNG (the gun pictures of the sprites).
int RunPicture(int argc, char** argv) {
    if (argc < 4) return Usage();
    eng::desktop::PictureOptions o;
    o.templatePath = argv[2];
    o.output = argv[3];
    for (int i = 4; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        const char* v = argv[i + 1];
        bool ok = false;
        if (opt == "--size") {
            ok = std::sscanf(v, "%dx%d", &o.width, &o.height) == 2;
        } else if (opt == "--yaw") {
            ok = ParseFloat(v, o.yaw);
        } else if (opt == "--pitch") {
            ok = ParseFloat(v, o.pitch);
        }
        if (!ok) return Usage();
    }
    if ((argc - 4) % 2 != 0) return Usage();
    std::string error;
    if (!eng::desktop::RenderPicture(o, error)) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef BRASTION_HAS_WINDOW
    if (argc >= 2 && std::string(argv[1]) == "picture") return RunPicture(argc, argv);
#endif
    Args a;
    if (!Parse(argc, argv, a)) return Usage();
    if (a.mode == "run" && !a.replay.empty()) {
#ifdef BRASTION_HAS_WINDOW
        return RunReplay(a);
#else
        std::cerr << "error: this build has no window, so it cannot replay a record of one\n";
        return 2;
#endif
    }
    if (a.mode == "run") return RunConsole(a);
#ifdef BRASTION_HAS_WINDOW
    if (eng::desktop::DisplayAvailable()) {
        eng::desktop::WindowOptions w;
        w.dataDir = a.data;
        w.seed = a.seed;
        w.openLinks = a.openLinks;
        w.touch = a.touch;
        w.width = a.width;
        w.height = a.height;
        w.screenshot = a.screenshot;
        w.screenshotFrames = a.frames;
        w.record = a.record;
        w.layout = a.layout;
        // A player in the window watches rewarded videos: they are always on offer and end as
        // the player lets them.
        plat::AdSimulation::SetLive(true);
        return eng::desktop::RunWindow(w);
    }
    if (!a.record.empty()) {
        std::cerr << "error: no display to record a game in\n";
        return 1;
    }
    if (!a.screenshot.empty() || !a.layout.empty()) {
        std::cerr << "error: no display to take a screenshot or a layout on\n";
        return 1;
    }
    std::cout << "brastion: no display to open a window on (DISPLAY and WAYLAND_DISPLAY unset or "
                 "unusable); running a short console demo instead\n"
              << std::flush;
#else
    std::cout << "brastion: this build has no window; running a short console demo instead\n"
              << std::flush;
#endif
    return RunConsoleDemo(a);
}
