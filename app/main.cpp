// brastion: `play` opens the game in a window; `run` is the headless automation console.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/application.h"
#include "engine/assets.h"
#include "engine/console.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/progress_store.h"
#include "engine/runtime.h"
#include "engine/version.h"
#include "platform/AdNetworks.h"
#include "platform/PhoneSheet.h"

#ifdef BRASTION_HAS_WINDOW
#include "engine/desktop/picture.h"
#include "engine/desktop/record.h"
#include "engine/desktop/window.h"
#endif

namespace {

// What each exit code means; printed by --help and kept in README.
constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0  done: the script ran to its end, the window was closed, the picture was written\n"
    "  1  the game could not start or failed: no game data, a data folder another game is\n"
    "     using, scene 0 that cannot be built, no display for a window-only option\n"
    "  2  a bad command line, or a bad line in a console script (error: line N: ...)\n"
    "\n"
    "Environment:\n"
    "  BRASTION_ASSETS  the game's data folder, when there is none installed beside the program\n"
    "  XDG_DATA_HOME    the progress store lives in $XDG_DATA_HOME/brastion unless --data names\n"
    "                   a folder\n";

struct Args {
    std::string script, data;
    uint32_t seed = 1;
    int fps = 60;
    bool openLinks = false;          // play: addresses the game opens go to the desktop browser
    bool touch = false;              // play: the mouse is one finger, as on a phone
    bool gles = false;               // play: drawn on OpenGL ES 3.0, as on a phone
    int width = 1280, height = 720;  // play: the window's size
    std::string screenshot;          // play, for QA: a PNG of the window after `frames` frames
    int frames = 30;
    bool steady = false;  // play, for screenshots: nothing drawn that changes by itself
    std::string record;   // play: the game is recorded into this file
    std::string layout;   // play, for QA: what the window shows, as rectangles, kept in this file
    std::string replay;   // run: a record played again headless
    double until = -1;    // run --replay: stop once the recorded frame times reach this
};

bool ParseWhole(const std::string& s, long long& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Through the engine's reader: the browser build's library has no floating-point from_chars.
bool ParseReal(const std::string& s, double& v) {
    return eng::ParseNumber(s, v);
}

// "WxH", each side from `lo` to `hi` pixels.
bool ParseSize(const std::string& s, int lo, int hi, int& w, int& h) {
    const size_t x = s.find('x');
    long long a = 0, b = 0;
    if (x == std::string::npos || !ParseWhole(s.substr(0, x), a) ||
        !ParseWhole(s.substr(x + 1), b) || a < lo || b < lo || a > hi || b > hi)
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// A check of an option's value whose failure reads "--flag: expected WHAT, got VALUE".
CLI::Validator Expect(const std::string& what, std::function<bool(const std::string&)> ok) {
    return CLI::Validator(
        [what, ok](std::string& v) {
            return ok(v) ? std::string() : "expected " + what + ", got '" + v + "'";
        },
        "", "");
}

CLI::Validator WholeNumber(long long lo, long long hi) {
    return Expect("a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
                  [lo, hi](const std::string& s) {
                      long long n = 0;
                      return ParseWhole(s, n) && n >= lo && n <= hi;
                  });
}

CLI::Validator Size(int lo, int hi) {
    return Expect("WIDTHxHEIGHT, each from " + std::to_string(lo) + " to " + std::to_string(hi),
                  [lo, hi](const std::string& s) {
                      int w = 0, h = 0;
                      return ParseSize(s, lo, hi, w, h);
                  });
}

CLI::Validator NotEmpty() {
    return Expect("a file name", [](const std::string& s) { return !s.empty(); });
}

// An option that names a file to read or write.
CLI::Option* FileOption(CLI::App& mode, const char* name, std::string& file, const char* what) {
    return mode.add_option(name, file, what)->type_name("FILE")->check(NotEmpty());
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
    std::error_code ec;
    if (std::filesystem::is_directory(a.script, ec)) {
        std::cerr << "error: cannot read script " << a.script << ": it is a folder\n";
        return false;
    }
    file.open(a.script);
    if (file) return true;
    std::cerr << "error: cannot read script " << a.script << "\n";
    return false;
}

// The console on `script`, after scene 0 has run its first frame; 1 when scene 0 cannot be
// built, since nothing a script does means anything then.
int RunConsoleOn(const Args& a, std::istream& script) {
    eng::RuntimeOptions o;
    o.dataDir = a.data;
    o.seed = a.seed;
    o.fps = a.fps;
    o.traceSink = [](std::string_view line) { std::cout << line << '\n' << std::flush; };
    if (!StartRuntime(o)) return 1;
    int code = 1;
    if (eng::Runtime::BootFirstScene(a.fps))
        code = eng::Console::Run(script, std::cout, std::cerr, a.fps);
    else
        std::cerr << "error: scene 0 cannot be built (see the log above)\n";
    eng::Runtime::Stop();
    return code;
}

int RunConsole(const Args& a) {
    std::ifstream file;
    if (!OpenScript(a, file)) return 2;
    return RunConsoleOn(a, a.script.empty() ? std::cin : file);
}

// Without a display, `play` shows what the game does through a short console run.
int RunConsoleDemo(const Args& a) {
    std::istringstream script(
        "print scene\n"
        "frames 30\n"
        "print store\n"
        "print constants\n");
    return RunConsoleOn(a, script);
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
    // As in the window, rewarded videos are on offer and end as the recorded player let them,
    // and the phone's sheets show as the player saw them.
    plat::AdSimulation::SetLive(true);
    plat::PhoneSheet::SetLive(true);
    return eng::desktop::RunReplay(o);
}

// `picture`: a model template drawn offscreen into a PNG (the gun pictures of the sprites).
int RunPicture(const eng::desktop::PictureOptions& o) {
    std::string error;
    if (!eng::desktop::RenderPicture(o, error)) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    return 0;
}

int RunPlay(const Args& a) {
    eng::Application::SetSteady(a.steady);
    if (eng::desktop::DisplayAvailable()) {
        eng::desktop::WindowOptions w;
        w.dataDir = a.data;
        w.seed = a.seed;
        w.openLinks = a.openLinks;
        w.touch = a.touch;
        w.gles = a.gles;
        w.width = a.width;
        w.height = a.height;
        w.screenshot = a.screenshot;
        w.screenshotFrames = a.frames;
        w.record = a.record;
        w.layout = a.layout;
        // A player in the window watches rewarded videos: they are always on offer and end as
        // the player lets them; the phone's share sheet and store pages show what they would.
        plat::AdSimulation::SetLive(true);
        plat::PhoneSheet::SetLive(true);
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
    return RunConsoleDemo(a);
}
#else
int RunPlay(const Args& a) {
    std::cout << "brastion: this build has no window; running a short console demo instead\n"
              << std::flush;
    return RunConsoleDemo(a);
}
#endif

// The player's progress is never written over by a file the command line names: an output path
// inside the data folder is refused, said on standard error.
bool OutputsOutsideDataDir(const Args& a) {
    const std::filesystem::path dir =
        a.data.empty() ? eng::ProgressStore::DefaultDataDir() : std::filesystem::path(a.data);
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--record", &a.record}, {"--layout", &a.layout}, {"--screenshot", &a.screenshot}};
    for (auto& [flag, path] : outputs) {
        if (path->empty()) continue;
        if (eng::ProgressStore::InsideDataDir(dir, *path)) {
            std::cerr << "error: " << flag << " " << *path << " is inside the data folder "
                      << dir.string()
                      << ", which keeps the player's progress; give a path outside it\n";
            return false;
        }
    }
    return true;
}

// The options both modes share.
void AddCommon(CLI::App& mode, Args& a) {
    mode.add_option("--data", a.data, "the folder of the progress store")->type_name("DIR");
    mode.add_option("--seed", a.seed, "the seed of every random number (default 1)")
        ->type_name("N")
        ->check(WholeNumber(0, UINT32_MAX));
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    CLI::App app("Brastion, a first-person military shooter.", "brastion");
    // --help shows every mode with every option at once.
    app.set_help_flag();
    app.set_help_all_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", "brastion " + std::string(eng::GameVersion()),
                         "print the version and exit");
    app.require_subcommand(1);
    app.footer(kExitCodes);

    CLI::App* play = app.add_subcommand("play",
                                        "the game in a window (a short console demo "
                                        "without a display)");
    AddCommon(*play, a);
    play->add_flag("--open-links", a.openLinks,
                   "the store and more-games buttons open their address in the browser");
    play->add_flag("--touch", a.touch, "the mouse is one finger, as on a phone");
    play->add_flag("--gles", a.gles, "draw on OpenGL ES 3.0, as a phone does");
    std::string size;
    play->add_option("--size", size, "the window's size (default 1280x720)")
        ->type_name("WxH")
        ->check(Size(160, 8192));
    FileOption(*play, "--record", a.record, "record what the window feeds the game into FILE");
    FileOption(*play, "--layout", a.layout, "keep what the window shows, as rectangles, in FILE");
    FileOption(*play, "--screenshot", a.screenshot,
               "write a PNG of the window after --frames frames, then close");
    play->add_option("--frames", a.frames, "the frames before --screenshot (default 30)")
        ->type_name("N")
        ->check(WholeNumber(1, 100000));
    play->add_flag("--steady", a.steady,
                   "for screenshots: no frame-rate readout, so the same game gives the same "
                   "pictures");

    CLI::App* run = app.add_subcommand("run",
                                       "the automation console, headless: one command a "
                                       "line from FILE or standard input");
    run->add_option("--script", a.script, "the console script (default: standard input)")
        ->type_name("FILE");
    AddCommon(*run, a);
    CLI::Option* fps = run->add_option("--fps", a.fps, "frames a second (default 60)")
                           ->type_name("N")
                           ->check(WholeNumber(1, 1000));
    CLI::Option* replay =
        FileOption(*run, "--replay", a.replay, "play a record of the window again, headless");
    run->add_option("--until", a.until,
                    "stop the replay once its frame times reach SECONDS; then the script runs")
        ->type_name("SECONDS")
        ->check(Expect("a number of seconds, 0 or more",
                       [](const std::string& s) {
                           double v = 0;
                           return ParseReal(s, v) && v >= 0;
                       }))
        ->needs(replay);
    // A replay plays with the record's seed and frame times.
    replay->excludes(fps)->excludes(run->get_option("--seed"));

#ifdef BRASTION_HAS_WINDOW
    eng::desktop::PictureOptions picture;
    std::string pictureSize;
    CLI::App* pic = app.add_subcommand("picture", "draw a model template offscreen into a PNG");
    pic->add_option("TEMPLATE", picture.templatePath, "the template, e.g. Models/Guns/Pistol")
        ->required();
    pic->add_option("OUT", picture.output, "the PNG to write")->required()->check(NotEmpty());
    pic->add_option("--size", pictureSize, "the picture's size (default 512x256)")
        ->type_name("WxH")
        ->check(Size(16, 8192));
    auto degrees = Expect("a number of degrees", [](const std::string& s) {
        double v = 0;
        return ParseReal(s, v);
    });
    pic->add_option("--yaw", picture.yaw, "the turn around the model (default -90)")
        ->type_name("DEG")
        ->check(degrees);
    pic->add_option("--pitch", picture.pitch, "the look down onto it (default 8)")
        ->type_name("DEG")
        ->check(degrees);
#endif

    app.get_formatter()->column_width(40);
    auto refuse = [](const std::string& why) {
        std::cerr << "brastion: " << why << "\n"
                  << "see 'brastion --help' for the modes, their options and the exit codes\n";
        return 2;
    };
    if (argc < 2) {
        std::cerr << app.help("", CLI::AppFormatMode::All);
        return 2;
    }
    // The mode comes first; only --help and --version stand without one.
    const std::string first = argv[1];
    if (first != "-h" && first != "--help" && first != "--version") {
        std::string modes;
        bool known = false;
        for (const CLI::App* m : app.get_subcommands({})) {
            modes += (modes.empty() ? "" : ", ") + m->get_name();
            known = known || m->get_name() == first;
        }
        if (!known) return refuse("unknown mode '" + first + "' (" + modes + ")");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // --help and --version: to standard output, exit 0.
        app.exit(e, std::cout, std::cerr);
        return 0;
    } catch (const CLI::ArgumentMismatch& e) {
        // An option given last without its value.
        const std::string what = e.what();
        return refuse(what.substr(0, what.find(':')) + ": needs a value");
    } catch (const CLI::ParseError& e) {
        return refuse(e.what());
    }

    std::string error;
    if (!eng::FindAssetsDir(&error)) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
#ifdef BRASTION_HAS_WINDOW
    if (pic->parsed()) {
        if (!pictureSize.empty()) ParseSize(pictureSize, 16, 8192, picture.width, picture.height);
        return RunPicture(picture);
    }
#endif
    if (run->parsed()) {
        if (a.replay.empty()) return RunConsole(a);
#ifdef BRASTION_HAS_WINDOW
        return RunReplay(a);
#else
        std::cerr << "error: this build has no window, so it cannot replay a record of one\n";
        return 2;
#endif
    }
    if (!size.empty()) ParseSize(size, 160, 8192, a.width, a.height);
    if (!OutputsOutsideDataDir(a)) return 2;
    return RunPlay(a);
}
