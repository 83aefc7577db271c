// Every committed scene and template builds, and every template path the game's code opens is a
// template that exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/assets.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

fs::path Templates() {
    return eng::AssetsDir() / "templates";
}

// A file that cannot be opened gives an empty string, so it adds no paths to the scan.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using Assets = testing_support::TestWorld;

TEST_F(Assets, EverySceneAndTemplateBuilds) {
    for (size_t i = 0; i < world().sceneNames().size(); ++i) {
        SCOPED_TRACE(world().sceneNames()[i]);
        EXPECT_TRUE(world().LoadSceneNow(static_cast<int>(i)));
        Step();
    }
    world().Clear();
    int built = 0;
    for (const auto& e : fs::recursive_directory_iterator(Templates())) {
        if (e.path().extension() != ".json") continue;
        // Builds the form the code uses: templates/Menus/MainMenu.json becomes Menus/MainMenu,
        // with forward slashes on every platform.
        std::string path = fs::relative(e.path(), Templates()).replace_extension().generic_string();
        std::string error;
        eng::GameObject* o = eng::SceneBuilder::BuildTemplate(path, nullptr, &error);
        EXPECT_NE(o, nullptr) << path << ": " << error;
        if (o) world().DestroyImmediate(o);
        ++built;
    }
    // Without this floor, a nearly empty folder would let the loop pass with little tested.
    EXPECT_GT(built, 50);
}

// Scans source text, not calls: a path assembled at run time goes unnoticed, and a matching
// literal must name a template even if it stands in a comment. "Menus/MainMenu" matches; an
// include such as "state/Constants.h" does not, because it starts in lower case.
TEST_F(Assets, EveryTemplatePathTheCodeOpensExists) {
    // A string literal of the form "Folder/Name" in the game's and the platform's sources.
    const std::regex literal("\"([A-Z][A-Za-z0-9]*/[A-Za-z0-9_]+)\"");
    const fs::path root = eng::AssetsDir().parent_path();
    std::set<std::string> opened;
    for (const char* folder : {"platform", "state", "hud", "mission", "destructibles", "survival",
                               "movement", "frontend"}) {
        // Iterating over an absent folder would throw, so it is passed over.
        if (!fs::exists(root / folder)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            std::string text = Read(e.path());
            // Capture 1 is the path without its quotes, and the set reduces repeated paths to one
            // check.
            for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m)
                opened.insert((*m)[1]);
        }
    }
    EXPECT_GT(opened.size(), 10u);
    for (const std::string& path : opened)
        EXPECT_TRUE(fs::exists(Templates() / (path + ".json")))
            << "the code opens the template " << path << ", which is missing";
}

}  // namespace
