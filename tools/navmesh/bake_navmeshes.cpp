// Bakes the navigation mesh of every mission level and of the survival arena into
// assets/navmesh/, where the game loads them instead of building them on a level's first frame.
//
//   bake_navmeshes           write the meshes, and remove kept ones no scene uses any more
//   bake_navmeshes --check   change nothing; exit 1 when a mesh is missing, differs from a fresh
//                            build, or is kept for no scene (the suite runs this)
//
// Each scene is started as the game starts it and run until its enemies first ask for a path,
// so the colliders gathered, and the key the mesh is kept under, are the game's own.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "platform/LevelNavigation.h"
#include "state/Constants.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kMaxFrames = 600;
constexpr int kLevels = 20;

struct Scene {
    std::string label;
    std::string scene;
    int mode = 1;
    int level = 0;
};

std::vector<unsigned char> FileBytes(uint64_t key, const std::vector<unsigned char>& tile) {
    std::vector<unsigned char> out = {'B', 'R', 'N', 'A', 'V', 'M', 'S', 'H'};
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(key >> (8 * i)));
    out.insert(out.end(), tile.begin(), tile.end());
    return out;
}

std::vector<unsigned char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the scene as the game does and runs it until its mesh is made; false when it is not.
bool MakeMesh(const Scene& s, std::string& error) {
    Constants::ResetToInitial();
    Constants::sceneToLoad = s.mode;
    if (s.level) {
        Constants::selectedLevel = s.level;
        Constants::chapterToLoad = (s.level - 1) / 5 + 1;
    }
    eng::World& w = eng::World::Get();
    if (!w.LoadSceneNow(w.SceneIndex(s.scene))) {
        error = "the scene does not load";
        return false;
    }
    for (int i = 0; i < kMaxFrames && !plat::LevelNavigation::CurrentKey(); ++i)
        w.RunFrame(kFrame);
    // A scene whose enemies never ask still gets its mesh, as the first one to ask would.
    if (!plat::LevelNavigation::CurrentKey()) plat::LevelNavigation::Get();
    if (!plat::LevelNavigation::Get()) {
        error = "nothing walkable";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc > 1 && std::string(argv[1]) == "--check";
    if (argc > 2 || (argc == 2 && !check)) {
        std::fprintf(stderr, "usage: bake_navmeshes [--check]\n");
        return 2;
    }
    const fs::path folder = eng::AssetsDir() / "navmesh";
    fs::path data = fs::temp_directory_path() / ("brastion-navbake-" + std::to_string(getpid()));
    eng::RuntimeOptions options;
    options.dataDir = data;
    options.traceSink = [](std::string_view) {};
    if (!eng::Runtime::Start(options)) {
        std::fprintf(stderr, "bake_navmeshes: the runtime did not start\n");
        return 1;
    }
    plat::LevelNavigation::UseBaked(false);
    std::vector<Scene> scenes;
    for (int level = 1; level <= kLevels; ++level)
        scenes.push_back({"level " + std::to_string(level), "Chapters", 1, level});
    scenes.push_back({"survival", "Survival", 2, 0});

    int problems = 0;
    std::set<std::string> kept;
    for (const Scene& s : scenes) {
        std::string error;
        if (!MakeMesh(s, error)) {
            std::fprintf(stderr, "bake_navmeshes: %s: %s\n", s.label.c_str(), error.c_str());
            ++problems;
            continue;
        }
        const uint64_t key = plat::LevelNavigation::CurrentKey();
        const fs::path file = plat::LevelNavigation::BakedFile(key);
        const std::vector<unsigned char> bytes =
            FileBytes(key, plat::LevelNavigation::Get()->data());
        kept.insert(file.filename().string());
        const bool same = fs::exists(file) && ReadAll(file) == bytes;
        if (check) {
            if (!same) {
                std::fprintf(stderr,
                             "bake_navmeshes: %s: %s is %s: run ./run pictures (or "
                             "build/tools/navmesh/bake_navmeshes)\n",
                             s.label.c_str(), file.filename().c_str(),
                             fs::exists(file) ? "out of date" : "missing");
                ++problems;
            }
            continue;
        }
        if (!same) {
            fs::create_directories(folder);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "bake_navmeshes: cannot write %s\n", file.c_str());
                ++problems;
                continue;
            }
        }
        std::printf("%s: %s (%d polygons)%s\n", s.label.c_str(), file.filename().c_str(),
                    plat::LevelNavigation::Get()->polygonCount(), same ? "" : " written");
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".nav" || kept.count(name)) continue;
        if (check) {
            std::fprintf(stderr, "bake_navmeshes: %s is kept for no scene: run ./run pictures\n",
                         name.c_str());
            ++problems;
        } else {
            fs::remove(entry.path(), ec);
            std::printf("%s removed: no scene uses it\n", name.c_str());
        }
    }
    eng::Runtime::Stop();
    fs::remove_all(data, ec);
    return problems ? 1 : 0;
}
