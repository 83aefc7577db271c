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

}  // namespace missions
