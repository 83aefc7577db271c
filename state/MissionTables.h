// The mission tables that the game and tools/make_levels.py (which reads this file) share: the
// intel pickups each level needs and the tags of the markers the mission controller spawns the
// explosive targets at. Change them here; then run tools/make_levels.py.
#pragma once

#include <array>

namespace missions {

constexpr int kLevels = 20;

// Intel pickups each mission level needs, entry n - 1 for level n.
constexpr std::array<int, kLevels> kPickupTable = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   1, 1, 2, 2, 3, 1, 1, 2, 2, 3};

// The spawner tags: target template k (the mission controller's `explodeables`) is spawned at
// every object tagged kSpawnerTags[k].
constexpr std::array<const char*, 4> kSpawnerTags = {"RocketSpawner", "25mmSpawner", "RadarSpawner",
                                                     "TruckSpawner"};

// The objectives a mission level must complete, by the chapter it is played in; the others are
// met from the start. Chapter 1 asks for the enemies, 2 adds the hostages, 3 the targets instead,
// 4 the hostages and (after its first level, 16) the intel; any other chapter asks for all four.
struct Objectives {
    bool enemies = true, targets = true, hostages = true, intel = true;
};
constexpr Objectives RequiredObjectives(int chapter, int level) {
    switch (chapter) {
        case 1:
            return {true, false, false, false};
        case 2:
            return {true, false, true, false};
        case 3:
            return {true, true, false, false};
        case 4:
            return {true, false, true, level != 16};
        default:
            return {};
    }
}

}  // namespace missions
