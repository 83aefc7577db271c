// Navigation meshes: built from triangles, kept as Detour tile data and loaded again, as the
// levels' baked meshes are.
#include "engine/navmesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navmesh_test {
namespace {

using eng::Vec3;

// An axis-aligned box as twelve triangles.
void Box(std::vector<Vec3>& v, std::vector<int>& t, Vec3 lo, Vec3 hi) {
    const int b = static_cast<int>(v.size());
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : faces)
        t.insert(t.end(), {b + f[0], b + f[2], b + f[1], b + f[0], b + f[3], b + f[2]});
}

// A 20 m square floor with a wall across the middle that leaves a gap at one end.
void Yard(std::vector<Vec3>& v, std::vector<int>& t, float wallX = 0) {
    Box(v, t, {-10, -0.2f, -10}, {10, 0, 10});
    Box(v, t, {wallX - 0.2f, 0, -10}, {wallX + 0.2f, 3, 6});
}

TEST(NavMesh, AKeptMeshLoadsAndAnswersAsTheBuiltOne) {
    std::vector<Vec3> v;
    std::vector<int> t;
    Yard(v, t);
    eng::NavMeshSettings s;
    eng::NavMesh built;
    std::string error;
    ASSERT_TRUE(built.Build(v, t, s, &error)) << error;
    ASSERT_FALSE(built.data().empty());
    eng::NavMesh loaded;
    ASSERT_TRUE(loaded.Load(built.data(), &error)) << error;
    EXPECT_EQ(loaded.polygonCount(), built.polygonCount());
    EXPECT_EQ(loaded.data(), built.data());
    std::vector<Vec3> a, b;
    ASSERT_TRUE(built.FindPath({-5, 0, -5}, {5, 0, -5}, a));
    ASSERT_TRUE(loaded.FindPath({-5, 0, -5}, {5, 0, -5}, b));
    ASSERT_GT(a.size(), 2u) << "the path goes round the wall";
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]);
}

TEST(NavMesh, DataThatIsNotAWholeTileIsRefused) {
    std::vector<Vec3> v;
    std::vector<int> t;
    Yard(v, t);
    eng::NavMesh built;
    ASSERT_TRUE(built.Build(v, t, {}));
    const std::vector<unsigned char> good = built.data();
    struct Case {
        const char* name;
        std::vector<unsigned char> data;
    };
    std::vector<Case> cases = {{"empty", {}},
                               {"cut short", {good.begin(), good.end() - 4}},
                               {"with bytes after it", good}};
    cases.back().data.push_back(0);
    Case wrongMagic{"not a tile", good};
    wrongMagic.data[0] ^= 0xff;
    cases.push_back(wrongMagic);
    Case huge{"claiming a huge count", good};
    huge.data[24] = huge.data[25] = huge.data[26] = 0x7f;  // inside the header's counts
    cases.push_back(huge);
    for (const Case& k : cases) {
        eng::NavMesh m;
        std::string error;
        EXPECT_FALSE(m.Load(k.data, &error)) << k.name;
        EXPECT_FALSE(error.empty()) << k.name;
        EXPECT_FALSE(m.ready()) << k.name;
        std::vector<Vec3> path;
        EXPECT_FALSE(m.FindPath({-5, 0, -5}, {5, 0, -5}, path)) << k.name;
    }
}

// The nearest point of the mesh is the one Detour's search of the whole box (2 m across, 4 m up
// and down) finds, wherever the point lies: over a floor, between floors stacked above each
// other, beside a step lower than the climb, off the mesh by a wall or far above it.
TEST(NavMesh, TheNearestPointIsTheWholeSearchsAnswer) {
    std::vector<Vec3> v;
    std::vector<int> t;
    Yard(v, t);
    Box(v, t, {2, 0, 2}, {6, 0.3f, 6});         // a step within the climb
    Box(v, t, {-8, 2.2f, -8}, {-2, 2.4f, -2});  // a deck with room to walk below it
    Box(v, t, {-8, 0, 3}, {-5, 1.1f, 6});       // a crate too high to step onto
    eng::NavMesh mesh;
    std::string error;
    ASSERT_TRUE(mesh.Build(v, t, {}, &error)) << error;

    // The library's own search over the kept tile.
    std::vector<unsigned char> tile = mesh.data();
    dtNavMesh* nav = dtAllocNavMesh();
    ASSERT_TRUE(nav && dtStatusSucceed(nav->init(tile.data(), static_cast<int>(tile.size()), 0)));
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    ASSERT_TRUE(query && dtStatusSucceed(query->init(nav, 256)));
    dtQueryFilter filter;
    const float extents[3] = {2, 4, 2};

    int found = 0;
    auto check = [&](float x, float y, float z) {
        const float pos[3] = {x, y, z};
        dtPolyRef ref = 0;
        float want[3];
        const bool expected =
            dtStatusSucceed(query->findNearestPoly(pos, extents, &filter, &ref, want)) && ref;
        Vec3 got;
        ASSERT_EQ(mesh.NearestPoint({x, y, z}, got), expected) << x << " " << y << " " << z;
        if (!expected) return;
        ++found;
        ASSERT_EQ(got, (Vec3{want[0], want[1], want[2]})) << x << " " << y << " " << z;
    };
    for (float y : {-0.6f, -0.1f, 0.0f, 0.25f, 0.45f, 0.8f, 1.3f, 2.0f, 2.35f, 2.9f, 4.5f})
        for (float x = -11.5f; x <= 11.5f; x += 0.37f)
            for (float z = -11.5f; z <= 11.5f; z += 0.41f)
                ASSERT_NO_FATAL_FAILURE(check(x, y, z));
    // Points on the wall's middle, as far from the floor on one side as from the other, and
    // the polygons' corners and the middles of their edges, which two polygons share: points
    // that several polygons rank alike, where the first in Detour's order must win.
    for (float y : {0.0f, 1.0f})
        for (float z = -11; z <= 7; z += 0.1f)
            ASSERT_NO_FATAL_FAILURE(check(0, y, z));
    const dtMeshTile* tileOf = static_cast<const dtNavMesh*>(nav)->getTile(0);
    ASSERT_TRUE(tileOf && tileOf->header);
    for (int i = 0; i < tileOf->header->polyCount; ++i) {
        const dtPoly& poly = tileOf->polys[i];
        for (int j = 0; j < poly.vertCount; ++j) {
            const float* a = &tileOf->verts[poly.verts[j] * 3];
            const float* b = &tileOf->verts[poly.verts[(j + 1) % poly.vertCount] * 3];
            for (float up : {0.0f, 0.3f, -0.3f}) {
                ASSERT_NO_FATAL_FAILURE(check(a[0], a[1] + up, a[2]));
                ASSERT_NO_FATAL_FAILURE(
                    check((a[0] + b[0]) / 2, (a[1] + b[1]) / 2 + up, (a[2] + b[2]) / 2));
            }
        }
    }
    EXPECT_GT(found, 10000);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
}

TEST(NavMesh, TheKeyFollowsEveryChangeOfTheInput) {
    std::vector<Vec3> v, moved;
    std::vector<int> t, t2;
    Yard(v, t);
    Yard(moved, t2, 0.01f);
    eng::NavMeshSettings s, wider;
    wider.agentRadius += 0.05f;
    const uint64_t key = eng::NavMesh::KeyOf(v, t, s);
    EXPECT_EQ(key, eng::NavMesh::KeyOf(v, t, s));
    EXPECT_NE(key, eng::NavMesh::KeyOf(moved, t2, s));
    EXPECT_NE(key, eng::NavMesh::KeyOf(v, t, wider));
    std::vector<int> flipped = t;
    std::swap(flipped[1], flipped[2]);
    EXPECT_NE(key, eng::NavMesh::KeyOf(v, flipped, s));
}

}  // namespace
}  // namespace navmesh_test
