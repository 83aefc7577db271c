// The navigation mesh of the running level: made from the level's static colliders the first
// time an enemy asks for a path after the level was built, and again after every scene load.
// Characters (anything carried by a character body) are not obstacles of the mesh.
//
// Building a mesh takes a level's first mission frame far past its budget, so the levels'
// meshes are baked ahead (tools/bake_navmeshes) and kept in assets/navmesh/, each under the key
// of the colliders it was built from: a level whose colliders match a kept mesh loads it, any
// other builds its own as before.
#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/math.h"
#include "engine/navmesh.h"

namespace plat {

class LevelNavigation {
public:
    // The mesh of the running scene, or nullptr when there is nothing walkable to build from
    // (then enemies go straight at their goal, as far as walls let them).
    static const eng::NavMesh* Get();
    // The settings the enemies' mesh is built with (their capsule).
    static eng::NavMeshSettings Settings();
    // Where the mesh built from colliders with this key is kept.
    static std::filesystem::path BakedFile(uint64_t key);
    // The key of the running scene's mesh and whether it came from a kept one (0 and false
    // before a mesh was made).
    static uint64_t CurrentKey();
    static bool CurrentWasBaked();
    // Whether kept meshes are looked for (on unless the baking tool turns it off to build).
    static void UseBaked(bool on);
};

}  // namespace plat
