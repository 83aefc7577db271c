// Only web addresses go to the desktop browser.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/desktop/browser.h"

namespace eng::desktop {
namespace {

TEST(BrowserTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"https://example.org/store/apps/details?id=com.brastion.commando", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"/home/player/file", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--version", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

TEST(BrowserTest, ARefusedAddressSaysWhy) {
    std::string error;
    EXPECT_FALSE(OpenInBrowser("file:///etc/passwd", error));
    EXPECT_EQ(error, "not a web address");
}

TEST(BrowserTest, AMissingOpenerIsReported) {
    // No xdg-open anywhere on the search path.
    const char* path = std::getenv("PATH");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    std::string saved = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    std::string error;
    bool opened = OpenInBrowser("https://example.org", error);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_NE(error.find("cannot start xdg-open"), std::string::npos) << error;
}

// A script named xdg-open records its argument count and first argument, so one intact argument
// gives "1|" and the URL. It writes to partial and renames that to seen, so the loop below never
// finds a half-written file.
TEST(BrowserTest, TheAddressReachesTheOpenerAsOneArgumentUntouched) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("brastion-browser-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path seen = dir / "seen";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << (dir / "partial").string()
               << "'\nmv '" << (dir / "partial").string() << "' '" << seen.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    std::string saved = path ? path : "";
    // The script's directory comes first so that it wins over a real xdg-open; the old path stays
    // behind it because the script needs mv.
    setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);
    // A shell would run the command inside and split the address.
    const std::string url =
        "https://example.org/p?a=1&b=$(touch${IFS}" + (dir / "x").string() + ");c='d'|e`f`";
    std::string error;
    bool opened = OpenInBrowser(url, error);
    // Put back before ASSERT_TRUE, which leaves the test at once on failure.
    setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(opened) << error;
    // Waits at most 200 x 10 ms, about 2 s, for the script; after that got is empty and the
    // comparison fails.
    for (int i = 0; i < 200 && !fs::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(seen);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "1|" + url);
    // ${IFS} separates touch from its argument without a literal space, which the table above
    // refuses; a shell evaluating the URL would create x.
    EXPECT_FALSE(fs::exists(dir / "x"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace eng::desktop
