// The navigation mesh of the running level: built from the level's static colliders the first
// time an enemy asks for a path after the level was built, and again after every scene load.
// Characters (anything carried by a character body) are not obstacles of the mesh.
#pragma once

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
};

}  // namespace plat
