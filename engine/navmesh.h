// Navigation meshes: the walkable surface of a level, built from its static colliders, and the
// shortest paths across it round walls and crates. Recast builds the mesh and Detour answers the
// path queries; nothing above the engine sees either.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng {

class Collider;

struct NavMeshSettings {
    float cellSize = 0.2f;       // horizontal voxel size, metres
    float cellHeight = 0.1f;     // vertical voxel size
    float agentHeight = 1.8f;    // headroom a walker needs
    float agentRadius = 0.4f;    // how far a walker keeps from walls
    float agentMaxClimb = 0.4f;  // the highest step it walks up
    float agentMaxSlope = 45;    // steepest floor, degrees
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds from triangles (three indexes into `vertices` each, any winding). False with a
    // reason when nothing walkable comes out or a build step fails; the mesh is then empty.
    bool Build(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
               const NavMeshSettings& settings, std::string* error = nullptr);
    // Builds from every active solid collider of the world that has no moving body (no
    // Rigidbody on it or a parent) and that `include` accepts (all, when unset); boxes as
    // boxes, spheres and capsules as the boxes around them.
    bool BuildFromWorld(const NavMeshSettings& settings,
                        const std::function<bool(const Collider&)>& include = {},
                        std::string* error = nullptr);
    bool ready() const;

    // The built mesh in Detour's own tile format, to be kept and loaded again (empty when none).
    const std::vector<unsigned char>& data() const;
    // Loads a mesh kept from a build; false with a reason when the bytes are not a whole mesh
    // tile (the mesh is then empty).
    bool Load(const std::vector<unsigned char>& data, std::string* error = nullptr);
    // What a build from these triangles with these settings is known by: the same triangles and
    // settings give the same key, so a mesh kept under it stands for that build.
    static uint64_t KeyOf(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                          const NavMeshSettings& settings);
    // The triangles of the static colliders, as BuildFromWorld gathers them.
    static void GatherWorld(const std::function<bool(const Collider&)>& include,
                            std::vector<Vec3>& vertices, std::vector<int>& triangles);

    // The corners of the shortest walkable path from `start` to `end`, both first moved to the
    // nearest point of the mesh; the last corner is the reachable point nearest `end`. False when
    // there is no mesh or either end is off it.
    bool FindPath(Vec3 start, Vec3 end, std::vector<Vec3>& corners) const;
    // The point of the mesh nearest `p` within a few metres.
    bool NearestPoint(Vec3 p, Vec3& out) const;
    // A random walkable point reachable from `centre` within about `radius`; `random01` draws
    // numbers in [0, 1).
    bool RandomPointAround(Vec3 centre, float radius, const std::function<float()>& random01,
                           Vec3& out) const;
    // Number of polygons (tests and benchmarks).
    int polygonCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
