// The window's font found through the system's font configuration, and what is said when
// there is none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/desktop/fonts.h"

namespace {

TEST(Fonts, TheSansFaceIsFoundAsInstalled) {
    std::string why;
    const std::string file = eng::desktop::FindFontFile(&why);
    // An empty path ends the test here, so the checks below run only on a real result.
    ASSERT_FALSE(file.empty()) << why << " (./run installs fonts-dejavu-core)";
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    EXPECT_NE(file.find("DejaVuSans"), std::string::npos) << file;
}

#ifdef BRASTION_HAS_FONTCONFIG
TEST(Fonts, AConfigurationWithoutFontsFindsNoneAndSaysWhatToInstall) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("brastion-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The configuration names a cache but no font directory, so it lists no fonts. The temporary
    // stream closes at the end of this statement, so the file is complete before the search.
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                                      << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    const char* before = std::getenv("FONTCONFIG_FILE");
    // Copied because setenv may invalidate the pointer from getenv; afterwards `before` only tells
    // set from unset.
    const std::string saved = before ? before : "";
    ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    std::string why;
    const std::string file = eng::desktop::FindFontFile(&why);
    if (before)
        ::setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        ::unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(file, "");
    EXPECT_NE(why.find("fonts-dejavu-core"), std::string::npos) << why;
}
#endif

}  // namespace
