// Seeded mutation fuzzing of the two ways outside input reaches the game: asset files (scenes and
// templates) and console scripts. Every case starts from the real assets, so the mutations land
// on what the loader and the components really read.
//
//   brastion_fuzz assets|console [--seed N] [--runs N] [--seconds S] [--from N]
//
// A run stops at the first crash or sanitizer report (the process dies); in a sanitizer build the
// case number is printed first, and the case's input is in fuzz-crash-<mode>.txt. The same seed
// gives the same cases: `--from N --runs 1` replays case N alone (with the state of a fresh
// process, so a case that needs what earlier cases left replays with `--runs N+1`).
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/console.h"
#include "engine/detail/scene_loader.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "fuzz/mutators.h"

#if defined(__SANITIZE_ADDRESS__) || defined(BRASTION_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;

using namespace fuzzing;

namespace {

struct Options {
    std::string mode;
    uint64_t seed = 1;
    long long runs = -1;  // -1: until the time is up
    double seconds = 30;
    long long from = 0;
};

// What the current case is, for the report when it kills the process.
std::string g_mode;
// Stays -1 until main's loop begins, so a report of case -1, with an empty input file, means the
// crash came before the first case.
long long g_case = -1;
std::string g_input;
long long g_lines = 0, g_accepted = 0;  // console lines run, and those that were good

// Its callers are handlers that are not told which case is running, so it reads the case from
// globals. The file goes to the working directory and replaces an earlier one of the same mode.
void ReportCrash() {
    std::fprintf(stderr, "brastion_fuzz: %s case %lld crashed; its input is in fuzz-crash-%s.txt\n",
                 g_mode.c_str(), g_case, g_mode.c_str());
    std::ofstream("fuzz-crash-" + g_mode + ".txt", std::ios::binary) << g_input;
}

void RunFrames(int n) {
    for (int i = 0; i < n; ++i)
        eng::World::Get().RunFrame(1.0f / 60);
}

void AssetCase(const std::vector<AssetFile>& corpus, Rng& rng) {
    const AssetFile& file = PickOf(rng, corpus);
    std::string text = file.text;
    for (size_t n = 1 + Pick(rng, 3); n > 0; --n)
        Mutate(text, rng);
    // Saved before the text is built, because a crash inside the loader leaves no later chance.
    g_input = text;
    std::string error;
    if (file.templatePath.empty()) {
        if (eng::SceneBuilder::BuildSceneText(text, "fuzz scene", &error)) RunFrames(3);
    } else {
        // In place of the real one, so that the scenes and templates using it see it too.
        eng::SceneBuilder::DefineTemplate(file.templatePath, text);
        if (eng::World::Get().Instantiate(eng::TemplateRef{file.templatePath})) RunFrames(3);
        // Puts the real text back; otherwise later cases using this template would meet the
        // mutated one and could not be replayed alone.
        eng::SceneBuilder::DefineTemplate(file.templatePath, file.text);
    }
    // Empties the world so that this case's objects do not run in the next one's frames.
    eng::World::Get().Clear();
}

// Words a console line is made of, taken from the real assets and the game's own lists.
void ConsoleCase(const Vocabulary& v, Rng& rng) {
    std::string script;
    eng::Console::Context ctx;
    ctx.out = [](std::string_view) {};
    for (size_t n = 10 + Pick(rng, 30); n > 0; --n)
        script += ConsoleLine(v, rng) + "\n";
    // The whole script is saved, not just the current line, because a crash may depend on what
    // earlier lines did.
    g_input = script;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        ++ctx.line;
        std::string error;
        // A bad line is refused; the script goes on.
        ++g_lines;
        g_accepted += eng::Console::RunLine(line, ctx, error) ? 1 : 0;
    }
}

// After the mode, options come in pairs of name and value, so a valid argc is even. For "assets
// --seed" argc is 3: the loop passes over the lone option and the final parity test refuses the
// call.
bool ParseArgs(int argc, char** argv, Options& o) {
    if (argc < 2) return false;
    o.mode = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string opt = argv[i], val = argv[i + 1];
        double d = 0;
        auto r = std::from_chars(val.data(), val.data() + val.size(), d);
        // The whole value must be read as a number: 10x stops before the x and is refused. Values
        // are read as doubles, so --runs 1e3 means 1000.
        if (r.ec != std::errc() || r.ptr != val.data() + val.size() || d < 0) return false;
        if (opt == "--seed")
            o.seed = uint64_t(d);
        else if (opt == "--runs")
            o.runs = (long long)d;
        else if (opt == "--seconds")
            o.seconds = d;
        else if (opt == "--from")
            o.from = (long long)d;
        else
            return false;
    }
    return (argc % 2 == 0) && (o.mode == "assets" || o.mode == "console");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        std::cerr << "usage: brastion_fuzz assets|console [--seed N] [--runs N] [--seconds S] "
                     "[--from N]\n";
        return 2;
    }
    g_mode = o.mode;
#if defined(__SANITIZE_ADDRESS__) || defined(BRASTION_SANITIZED)
    __sanitizer_set_death_callback(&ReportCrash);
#endif
    // An exception nobody catches, or a crash outside a sanitizer build, is reported too.
    std::set_terminate([] {
        ReportCrash();
        std::abort();
    });
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, [](int s) {
            ReportCrash();
            std::signal(s, SIG_DFL);
            std::raise(s);
        });
    std::string tmpl = (fs::temp_directory_path() / "brastion-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    eng::RuntimeOptions ro;
    ro.dataDir = tmpl;
    ro.seed = uint32_t(o.seed);
    if (!eng::Runtime::Start(ro) || !eng::Runtime::BootFirstScene(60)) {
        std::cerr << "brastion_fuzz: the game did not start\n";
        return 1;
    }
    const std::vector<AssetFile> corpus = Corpus();
    const Vocabulary vocabulary = BuildVocabulary(corpus);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds);
    long long done = 0;
    for (long long i = o.from;
         o.runs < 0 ? std::chrono::steady_clock::now() < deadline : i < o.from + o.runs;
         ++i, ++done) {
        g_case = i;
        Rng rng(o.seed * 1000003u + uint64_t(i));
        if (o.mode == "assets")
            AssetCase(corpus, rng);
        else
            ConsoleCase(vocabulary, rng);
    }
    eng::Runtime::Stop();
    fs::remove_all(tmpl);
    std::cout << "brastion_fuzz: " << o.mode << ": " << done << " cases from seed " << o.seed
              << ", none crashed";
    if (g_lines) std::cout << " (" << g_accepted << " of " << g_lines << " lines were good)";
    std::cout << "\n";
    return 0;
}
