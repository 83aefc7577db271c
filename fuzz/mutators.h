// The project's own mutations of the game's inputs, shared by the seeded mutation fuzzer
// (brastion_fuzz) and the coverage-guided libFuzzer targets: token-aware changes of asset files
// (numbers and strings swapped for edge values, nesting, cut and copied spans) and console lines
// built from the words the real assets use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fuzzing {

using Rng = std::mt19937_64;

std::string ReadText(const std::filesystem::path& p);

struct AssetFile {
    std::string templatePath;  // empty for a scene
    std::string text;
};
// Every scene and template of the real assets, in a fixed order.
std::vector<AssetFile> Corpus();

size_t Pick(Rng& rng, size_t n);
template <class T>
const T& PickOf(Rng& rng, const std::vector<T>& v) {
    return v[Pick(rng, v.size())];
}

// One to a few changes of an asset file's text.
void Mutate(std::string& s, Rng& rng);

// Words a console line is made of, taken from the real assets and the game's own lists.
struct Vocabulary {
    std::vector<std::string> scenes, objects, calls, fields, constants, tags;
    std::vector<std::string> storeKeys = {"TotalCash",
                                          "TotalGranades",
                                          "TotalMedikits",
                                          "PrimaryWeaponIndex",
                                          "SecondaryWeaponIndex",
                                          "CurrentLevel",
                                          "UnlockedLevels",
                                          "PlayerLock3",
                                          "\"\"",
                                          "\"a b\""};
};
// Needs the runtime started (the scene list and the console's constants).
Vocabulary BuildVocabulary(const std::vector<AssetFile>& corpus);
// One console line, good or bad.
std::string ConsoleLine(const Vocabulary& v, Rng& rng);

}  // namespace fuzzing
