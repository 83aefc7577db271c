// The program's command line as a user meets it: help and version, refused values that say
// which flag and why, and where the game's data folder is looked for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/assets.h"
#include "engine/version.h"
#include "support/binary_test.h"

namespace {

namespace fs = std::filesystem;

#ifdef BRASTION_HAS_WINDOW
// A string literal, so that it joins the literals around it in the expected messages below. Builds
// with a window have one mode more.
#define MODES "(play, run, picture)"
#else
#define MODES "(play, run)"
#endif

using Result = testing_support::RunResult;

// Runs the built program as a child process through a shell; the tests judge it by its exit code
// and its two output streams.
class CommandLine : public testing_support::BinaryTest {
protected:
    // Runs `env program args` in the test's folder, without a display, standard input empty.
    Result Run(const std::string& args, const std::string& env = "",
               const fs::path& program = BRASTION_BINARY) {
        // `env` lands between the fixed -u options and the program, so it may hold assignments or
        // further -u options. `args` goes in unquoted and the shell splits it into words. After
        // the cd, relative names such as script.txt or pistol.png mean files in the test's folder.
        return Shell("cd " + Quote(dir_) + " && env -u DISPLAY -u WAYLAND_DISPLAY " + env + " " +
                     Quote(program) + " " + args + " </dev/null");
    }
};

TEST_F(CommandLine, HelpShowsEveryModeAndFlagOnStandardOutput) {
    for (const char* flag : {"--help", "-h"}) {
        Result r = Run(flag);
        EXPECT_EQ(r.code, 0) << flag;
        EXPECT_EQ(r.err, "") << flag;
        // The list is the same for every build: the help must name "picture" even where MODES
        // leaves it out.
        for (const char* part : {"play",           "run",          "picture",
                                 "--data",         "--seed",       "--open-links",
                                 "--touch",        "--size",       "--record",
                                 "--layout",       "--screenshot", "--frames",
                                 "--steady",       "--script",     "--fps",
                                 "--replay",       "--until",      "--yaw",
                                 "--pitch",        "--version",    "Exit codes:",
                                 "BRASTION_ASSETS"})
            EXPECT_NE(r.out.find(part), std::string::npos) << flag << " lacks " << part;
    }
    Result r = Run("--version");
    EXPECT_EQ(r.code, 0);
    // The whole output is compared, so the version must be one line with nothing before or after
    // it.
    EXPECT_EQ(r.out, "brastion " + std::string(eng::GameVersion()) + "\n");
    r = Run("");
    // Unlike --help, a missing mode puts the usage text on standard error and exits with 2.
    EXPECT_EQ(r.code, 2) << "no mode is a usage error";
    EXPECT_NE(r.err.find("Exit codes:"), std::string::npos);
}

TEST_F(CommandLine, ABadCommandLineNamesTheFlagAndTheReasonAndExitsTwo) {
    // Each pair holds the arguments and the first line they must bring on standard error. Several
    // values lie just outside their range, such as 0 for 1 to 1000. The last case before the
    // window-only one shows that the mode must come first: a flag in its place is read as the
    // mode.
    const std::pair<const char*, const char*> cases[] = {
        {"run --fps 0", "brastion: --fps: expected a whole number from 1 to 1000, got '0'\n"},
        {"run --fps 60.5", "brastion: --fps: expected a whole number from 1 to 1000, got '60.5'\n"},
        {"run --seed -1",
         "brastion: --seed: expected a whole number from 0 to 4294967295, got '-1'\n"},
        {"run --fps", "brastion: --fps: needs a value\n"},
        {"play --size 100x720",
         "brastion: --size: expected WIDTHxHEIGHT, each from 160 to 8192, got '100x720'\n"},
        {"play --frames 0",
         "brastion: --frames: expected a whole number from 1 to 100000, got '0'\n"},
        {"run --until 2", "brastion: --until requires --replay\n"},
        {"run --replay r.txt --seed 3", "brastion: --seed excludes --replay\n"},
        {"run --until -1 --replay r.txt",
         "brastion: --until: expected a number of seconds, 0 or more, got '-1'\n"},
        {"run --touch", "brastion: The following argument was not expected: --touch\n"},
        {"fly", "brastion: unknown mode 'fly' " MODES "\n"},
        {"--fps 30 run", "brastion: unknown mode '--fps' " MODES "\n"},
#ifdef BRASTION_HAS_WINDOW
        {"picture Models/Guns/Pistol", "brastion: OUT is required\n"},
#endif
    };
    for (const auto& [args, first] : cases) {
        Result r = Run(args);
        EXPECT_EQ(r.code, 2) << args;
        // Compares up to and including the first newline; later lines may say anything. With no
        // newline at all, npos + 1 wraps to 0, the compared text is empty and the check fails.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), first) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

// The two folders fail at different stages. "empty" has no scenes/index.json and is refused during
// the search; "broken" has an index, so it is accepted, and the failure comes when scene 0,
// "Nowhere", has no scene behind it. Both exit with 1, not the 2 of a usage error.
TEST_F(CommandLine, AMissingOrBrokenDataFolderIsAnErrorWithThePathsTried) {
    fs::create_directories(dir_ / "empty");
    fs::create_directories(dir_ / "broken" / "scenes");
    std::ofstream(dir_ / "broken" / "scenes" / "index.json") << "[\"Nowhere\"]";
    for (const char* mode : {"run", "play"}) {
        Result r = Run(mode, "BRASTION_ASSETS=" + Quote(dir_ / "empty"));
        EXPECT_EQ(r.code, 1) << mode;
        EXPECT_NE(r.err.find("BRASTION_ASSETS=" + (dir_ / "empty").string() +
                             ": no scenes/index.json in it"),
                  std::string::npos)
            << mode << ": " << r.err;
        // The error must list the place beside the program as well as the one from the variable.
        // This expects that the built program has no share/brastion folder where it looks for one.
        EXPECT_NE(r.err.find("share/brastion: no such folder"), std::string::npos) << r.err;
        r = Run(std::string(mode) + " --data data", "BRASTION_ASSETS=" + Quote(dir_ / "broken"));
        EXPECT_EQ(r.code, 1) << mode << ": scene 0 cannot be built\n" << r.out;
        EXPECT_NE(r.err.find("error: scene 0 cannot be built"), std::string::npos) << r.err;
    }
}

TEST_F(CommandLine, TheInstalledLayoutFindsItsDataBesideTheProgram) {
    // bin/brastion beside share/brastion, as an install lays them out: that comes before
    // BRASTION_ASSETS, here a folder that would be refused.
    fs::create_directories(dir_ / "prefix" / "bin");
    fs::create_directories(dir_ / "prefix" / "share");
    // The program is copied rather than linked, so its own location is inside the prefix even if
    // links are resolved. The data can be a link, since it is merely read through that path.
    fs::copy_file(BRASTION_BINARY, dir_ / "prefix" / "bin" / "brastion");
    fs::create_directory_symlink(eng::AssetsDir(), dir_ / "prefix" / "share" / "brastion");
    std::ofstream(dir_ / "script.txt") << "print scene\n";
    fs::create_directories(dir_ / "empty");
    // BRASTION_ASSETS points at an empty folder, which the test above shows to be refused, so exit
    // code 0 means that the data beside the program was used.
    Result r =
        Run("run --data data --script script.txt", "BRASTION_ASSETS=" + Quote(dir_ / "empty"),
            dir_ / "prefix" / "bin" / "brastion");
    EXPECT_EQ(r.code, 0) << r.err;
    // The newlines on both sides ask for a whole line, and one that is not the first of the
    // output.
    EXPECT_NE(r.out.find("\nscene 0 MainMenu\n"), std::string::npos) << r.out;
}

#ifdef BRASTION_HAS_WINDOW
// `Run` already removes both display variables; the extra -u option takes the runtime folder away
// too.
TEST_F(CommandLine, APictureWithoutADisplayIsDrawnOffscreenWithoutComplaint) {
    // No display of either kind, nor a runtime folder a display server would use.
    Result r = Run("picture Models/Guns/Pistol pistol.png --size 128x64", "-u XDG_RUNTIME_DIR");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Shows that a file with some content was written; what the picture looks like is not checked
    // here.
    EXPECT_GT(fs::file_size(dir_ / "pistol.png"), 100u);
}
#endif

}  // namespace
