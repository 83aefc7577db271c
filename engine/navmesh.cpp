/*
 * Turns solid colliders or plain triangles into a walkable mesh with Recast, and uses Detour to
 * answer nearest-point, path and random-point queries on it. Build makes one Detour tile out of
 * the triangles. Build and Load both end in Impl::Start, which checks the tile's bytes, hands a
 * copy to Detour and works out bounds for each polygon. Queries first snap their positions to the
 * mesh through Impl::Nearest, which uses those bounds to skip polygons that cannot win. Build and
 * Load clear the old mesh before anything else, so after a failure there is no mesh and the
 * queries return false.
 */
#include "engine/navmesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/physics.h"
#include "engine/world.h"

namespace eng {

// Owns the Detour objects. `query` points into `mesh`, and `tile` points at memory `mesh` holds,
// so the three are set together in Start and dropped together in Clear.
struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    int polygons = 0;
    const dtMeshTile* tile = nullptr;  // the one tile
    // Each polygon's bounds over its vertices and its detail mesh's, by its index in the tile:
    // every point the nearest search may find on the polygon lies inside them.
    std::vector<std::array<float, 6>> polyBounds;
    std::vector<unsigned char> data;  // the tile as built: Detour links the loaded copy in place
    // The query goes first because it refers to the mesh. Both free functions accept null, and the
    // pointers are reset, so clearing an empty or half-started Impl, or clearing twice, does
    // nothing more.
    void Clear() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
        tile = nullptr;
        polyBounds.clear();
        data.clear();
    }
    // Takes the tile into a new mesh and its query.
    bool Start(const std::vector<unsigned char>& tile, std::string* error);
    // The polygon nearest `pos` and its nearest point, as Detour's search within kExtents
    // finds them.
    dtStatus Nearest(const float* pos, dtPolyRef* ref, float* point) const;
    ~Impl() { Clear(); }
};

namespace {

// Detour wants a plain function for its random numbers: the caller's source for one query.
thread_local const std::function<float()>* gRandom = nullptr;
// Falls back to 0.5 when no source is set or the caller's function is empty. The clamp keeps a
// source that returns exactly 1 below 1.
float RandomTrampoline() {
    float v = gRandom && *gRandom ? (*gRandom)() : 0.5f;
    return std::clamp(v, 0.0f, 0.9999f);
}

// Half sizes of the search box, in world units: a position of (10, 1, 5) finds polygons touching x
// 8 to 12, y -3 to 5 and z 3 to 7. Farther from the mesh than that, every query here fails.
const float kExtents[3] = {2, 4, 2};

// A polygon passes when it shares at least one flag with the include mask, so one whose flags are
// 0 is never used. Build relies on this to shut out areas that are not walkable. Area costs stay
// at Detour's default of 1, so path cost is plain distance.
dtQueryFilter MakeWalkFilter() {
    dtQueryFilter f;
    f.setIncludeFlags(0xffff);
    f.setExcludeFlags(0);
    return f;
}
const dtQueryFilter& WalkFilter() {
    static const dtQueryFilter f = MakeWalkFilter();
    return f;
}

// Detour's own nearest-polygon search: of the polygons a box query hands over, the one whose
// nearest point ranks lowest (the height beyond the climb for a polygon the point lies over,
// else the distance), the first in the query's order among equals. The polygons are ranked
// here in the order of what their bounds alone allow, and one whose bounds cannot rank it
// before the best found so far is left out: most never need their nearest point worked out.
struct NearestAmong : dtPolyQuery {
    NearestAmong(const dtNavMeshQuery& q, const dtMeshTile* tile,
                 const std::vector<std::array<float, 6>>& bounds, const float* centre)
        : q(q), tile(tile), bounds(bounds), centre(centre) {
        // The buffer is shared by all searches on this thread and keeps its capacity between them,
        // which saves an allocation per query. Only one NearestAmong may therefore be in use on a
        // thread at a time.
        candidates.clear();
    }
    const dtNavMeshQuery& q;
    const dtMeshTile* tile;
    const std::vector<std::array<float, 6>>& bounds;
    const float* centre;
    dtPolyRef ref = 0;
    float point[3] = {0, 0, 0};

    // A polygon waiting to be ranked. `order` is its place in the sequence Detour handed over,
    // which decides ties once sorting has mixed the candidates up.
    struct Candidate {
        float least;  // no more than its rank
        int order;
        dtPolyRef ref;
        float climb;
    };
    static inline thread_local std::vector<Candidate> candidates;

    // No more than the rank of any point inside polygon `i`'s bounds.
    float LeastRank(const dtMeshTile* t, int i) const {
        // Without bounds for the polygon, 0 is the only answer that is surely not too high; it
        // makes Finish work the polygon out in full.
        if (t != tile || i < 0 || static_cast<size_t>(i) >= bounds.size()) return 0;
        const std::array<float, 6>& b = bounds[static_cast<size_t>(i)];
        // Distance from `v` to the interval, 0 inside it: for 2 to 5, a value of 1 gives 1, 3
        // gives 0 and 7 gives 2.
        auto gap = [](float v, float lo, float hi) {
            return v < lo ? lo - v : v > hi ? v - hi : 0.0f;
        };
        const float gx = gap(centre[0], b[0], b[3]), gy = gap(centre[1], b[1], b[4]),
                    gz = gap(centre[2], b[2], b[5]);
        // Ranks are squared distances, so no root is taken. Being over the bounds does not prove
        // being over the polygon, but the value returned below still holds then: the true rank
        // would be a full squared distance, which is at least gy * gy.
        if (gx > 0 || gz > 0) return gx * gx + gy * gy + gz * gz;  // not over it
        const float beyond = gy - t->header->walkableClimb;
        return beyond > 0 ? beyond * beyond : 0;
    }
    // Detour may call this several times for one query, in batches, so candidates are appended and
    // `order` runs on across the batches. Subtracting the tile's first polygon gives the index
    // that `polyBounds` uses.
    void process(const dtMeshTile* t, dtPoly** polys, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i)
            candidates.push_back({LeastRank(t, static_cast<int>(polys[i] - t->polys)),
                                  static_cast<int>(candidates.size()), refs[i],
                                  t->header->walkableClimb});
    }
    // Ranks the candidates; `ref` is 0 when there were none.
    void Finish() {
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.least < b.least || (a.least == b.least && a.order < b.order);
        });
        // With no winner yet, the first candidate always gets worked out; each better one lowers
        // the bar that ends the loop.
        float best = std::numeric_limits<float>::max();
        int bestOrder = std::numeric_limits<int>::max();
        for (const Candidate& c : candidates) {
            // A margin for rounding: bounds that come that close are ranked in full.
            const float least = c.least * (1 - 1e-5f);
            if (least > best) break;  // so are all after it
            // It could at best tie, and the tie would go to the polygon that came earlier.
            if (least == best && c.order > bestOrder) continue;
            float closest[3];
            bool over = false;
            q.closestPointOnPoly(c.ref, centre, closest, &over);
            const float diff[3] = {centre[0] - closest[0], centre[1] - closest[1],
                                   centre[2] - closest[2]};
            float d;
            if (over) {
                // Over a polygon only height beyond the climb counts. With a climb of 0.5, a point
                // 0.3 above ranks 0 and a point 2 above ranks 1.5 * 1.5 = 2.25, so a polygon 1
                // unit to the side, ranked 1, beats the second.
                d = std::fabs(diff[1]) - c.climb;
                d = d > 0 ? d * d : 0;
            } else {
                d = diff[0] * diff[0] + diff[1] * diff[1] + diff[2] * diff[2];
            }
            // Candidates arrive here by least rank, not in Detour's order, so an equal one that
            // Detour handed over earlier has to replace the current best.
            if (d < best || (d == best && c.order < bestOrder)) {
                best = d;
                bestOrder = c.order;
                ref = c.ref;
                std::copy(closest, closest + 3, point);
            }
        }
    }
};

// Adds the box with these eight world corners (index bit 0: +x, bit 1: +y, bit 2: +z of the
// box's own axes), each face as two triangles whose normal points out of the box.
void AddBox(const Vec3 (&c)[8], Vec3 centre, std::vector<Vec3>& v, std::vector<int>& t) {
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const int base = static_cast<int>(v.size());
    for (const Vec3& p : c)
        v.push_back(p);
    for (const auto& f : faces) {
        // From the box centre to the middle of a face points outwards, which gives the direction
        // to test each normal against.
        Vec3 mid = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) * 0.25f;
        for (int k = 0; k < 2; ++k) {
            int a = f[0], b = f[1 + k], d = f[2 + k];
            Vec3 n = Cross(c[b] - c[a], c[d] - c[a]);
            // A transform that mirrors the box reverses the winding. Recast judges slope by the
            // normal's upward part, so a floor wound the wrong way would not count as walkable.
            if (Dot(n, mid - centre) < 0) std::swap(b, d);
            t.insert(t.end(), {base + a, base + b, base + d});
        }
    }
}

// Every supported shape goes in as a box: a sphere or capsule becomes the box around it, so its
// corners block a little more than the shape does. Other collider types add nothing.
void AddCollider(const Collider& col, std::vector<Vec3>& v, std::vector<int>& t) {
    const Transform& tr = col.transform();
    Vec3 half;
    if (auto* box = dynamic_cast<const BoxCollider*>(&col)) {
        half = box->size * 0.5f;
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&col)) {
        half = Vec3::One() * sphere->radius;
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&col)) {
        // A capsule is never shorter than its two round ends: height 0.5 with radius 0.4 gives a
        // half height of 0.4, not 0.25.
        half = {capsule->radius, std::max(capsule->height / 2, capsule->radius), capsule->radius};
    } else {
        return;
    }
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        Vec3 local{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
        corners[i] = tr.TransformPoint(col.center + local);
    }
    // The corners are in world space already and the box may be turned, so its centre is
    // transformed as well, for AddBox to tell outside from inside.
    AddBox(corners, tr.TransformPoint(col.center), v, t);
}

// The size a tile with the counts of its header takes, laid out as Detour lays it out; 0 when
// the counts are impossible.
size_t TileSize(const dtMeshHeader& h) {
    if (h.vertCount < 0 || h.polyCount < 0 || h.maxLinkCount < 0 || h.detailMeshCount < 0 ||
        h.detailVertCount < 0 || h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount < 0)
        return 0;
    // Each section is rounded up to 4 bytes on its own, so the padding has to be added per section
    // and not once at the end.
    auto a = [](size_t n) { return static_cast<size_t>(dtAlign4(static_cast<int>(n))); };
    auto n = [](int v) { return static_cast<size_t>(v); };
    return a(sizeof(dtMeshHeader)) + a(sizeof(float) * 3 * n(h.vertCount)) +
           a(sizeof(dtPoly) * n(h.polyCount)) + a(sizeof(dtLink) * n(h.maxLinkCount)) +
           a(sizeof(dtPolyDetail) * n(h.detailMeshCount)) +
           a(sizeof(float) * 3 * n(h.detailVertCount)) + a(4 * n(h.detailTriCount)) +
           a(sizeof(dtBVNode) * n(h.bvNodeCount)) +
           a(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
}

constexpr int kMaxTileCount = 1 << 22;  // far beyond any level: a header claiming more is not ours

}  // namespace

bool NavMesh::Impl::Start(const std::vector<unsigned char>& tile, std::string* error) {
    auto fail = [&](const char* why) {
        Clear();
        if (error) *error = why;
        return false;
    };
    if (tile.size() < sizeof(dtMeshHeader)) return fail("the mesh data is too short");
    dtMeshHeader header;
    // Copied out so the header can be checked before Detour sees any of the bytes.
    std::memcpy(&header, tile.data(), sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION)
        return fail("the mesh data is not a mesh tile of this version");
    // This must come before TileSize, which passes section sizes through int. At the limit the
    // polygons take 4194304 * 32 = 134217728 bytes, well within its range.
    for (int count : {header.vertCount, header.polyCount, header.maxLinkCount,
                      header.detailMeshCount, header.detailVertCount, header.detailTriCount,
                      header.bvNodeCount, header.offMeshConCount})
        if (count > kMaxTileCount) return fail("the mesh data claims more than a level holds");
    // Negative counts make TileSize return 0, which never matches, since the data is at least a
    // header long.
    if (TileSize(header) != tile.size()) return fail("the mesh data is cut short or too long");
    // Detour writes links into the tile it loads and frees it with its own allocator, so it gets a
    // separate block from dtAlloc. With DT_TILE_FREE_DATA the mesh owns that block once it has
    // loaded it.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (!copy) return fail("out of memory");
    std::memcpy(copy, tile.data(), tile.size());
    mesh = dtAllocNavMesh();
    if (!mesh ||
        dtStatusFailed(mesh->init(copy, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        // With no mesh to take the block over, it still belongs to this function.
        if (!mesh) dtFree(copy);
        return fail("cannot load the mesh");
    }
    query = dtAllocNavMeshQuery();
    // 2048 is the number of nodes one path search may use. A search that runs out still succeeds,
    // with a path towards the closest polygon it reached.
    if (!query || dtStatusFailed(query->init(mesh, 2048))) return fail("cannot query the mesh");
    polygons = header.polyCount;
    // The parameter `tile` hides the member, hence `this->`. The cast picks the const getTile,
    // which is the public one.
    this->tile = static_cast<const dtNavMesh*>(mesh)->getTile(0);
    if (this->tile && this->tile->header) {
        const dtMeshTile& t = *this->tile;
        polyBounds.resize(static_cast<size_t>(t.header->polyCount));
        for (int i = 0; i < t.header->polyCount; ++i) {
            std::array<float, 6>& b = polyBounds[static_cast<size_t>(i)];
            // Starts inside out, lowest corner at the maximum and highest at the minimum, so the
            // first vertex sets all six values. The minimum is in 0 to 2 and the maximum in 3 to
            // 5.
            b = {std::numeric_limits<float>::max(),  std::numeric_limits<float>::max(),
                 std::numeric_limits<float>::max(),  -std::numeric_limits<float>::max(),
                 -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
            auto grow = [&b](const float* v) {
                for (int k = 0; k < 3; ++k) {
                    b[k] = std::min(b[k], v[k]);
                    b[k + 3] = std::max(b[k + 3], v[k]);
                }
            };
            const dtPoly& poly = t.polys[i];
            for (int j = 0; j < poly.vertCount; ++j)
                grow(&t.verts[poly.verts[j] * 3]);
            // Detour stores only the detail vertices beyond the polygon's own corners here, so
            // both loops are needed. The detail surface can rise above or dip below the flat
            // polygon.
            if (t.detailMeshes && poly.getType() == DT_POLYTYPE_GROUND) {
                const dtPolyDetail& pd = t.detailMeshes[i];
                for (unsigned j = 0; j < pd.vertCount; ++j)
                    grow(&t.detailVerts[(pd.vertBase + j) * 3]);
            } else {
                // No detail mesh to go by, so the bounds take in everything: each gap is 0,
                // LeastRank gives 0 and the polygon is never skipped.
                b = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                     -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max(),  std::numeric_limits<float>::max()};
            }
        }
    }
    // Kept only once everything has succeeded, so data() is empty unless the mesh is ready.
    data = tile;
    return true;
}

// Finding no polygon is still a success, with `*ref` 0 and `point` left as it was, so callers test
// both the status and the reference.
dtStatus NavMesh::Impl::Nearest(const float* pos, dtPolyRef* ref, float* point) const {
    *ref = 0;
    // NaN and infinity do not order properly against bounds, so Detour's own search answers for
    // them.
    if (!std::isfinite(pos[0]) || !std::isfinite(pos[1]) || !std::isfinite(pos[2]))
        return query->findNearestPoly(pos, kExtents, &WalkFilter(), ref, point);
    NearestAmong all(*query, tile, polyBounds, pos);
    const dtStatus status = query->queryPolygons(pos, kExtents, &WalkFilter(), &all);
    if (dtStatusFailed(status)) return status;
    all.Finish();
    *ref = all.ref;
    if (all.ref) std::copy(all.point, all.point + 3, point);
    return DT_SUCCESS;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {
}
// Defaulted here and not in the header because unique_ptr needs the complete Impl to delete it.
NavMesh::~NavMesh() = default;

bool NavMesh::ready() const {
    return impl_->query != nullptr;
}

// The reference stays valid for the life of this object, but the next Load or Build empties or
// replaces its contents.
const std::vector<unsigned char>& NavMesh::data() const {
    return impl_->data;
}

bool NavMesh::Load(const std::vector<unsigned char>& data, std::string* error) {
    impl_->Clear();
    return impl_->Start(data, error);
}

// The order of vertices and triangles counts, and so does the sign of a zero. The constants fixed
// inside Build, such as the region sizes, are not part of the key, so changing them leaves it the
// same.
uint64_t NavMesh::KeyOf(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                        const NavMeshSettings& s) {
    // FNV-1a over the exact bits of the input, with the tile format's version.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    const int version = DT_NAVMESH_VERSION;
    mix(&version, sizeof version);
    const float settings[] = {s.cellSize,    s.cellHeight,    s.agentHeight,
                              s.agentRadius, s.agentMaxClimb, s.agentMaxSlope};
    mix(settings, sizeof settings);
    // Mixing in the counts marks where the vertices end and the triangles begin.
    const uint64_t counts[] = {vertices.size(), triangles.size()};
    mix(counts, sizeof counts);
    for (const Vec3& v : vertices) {
        const float xyz[] = {v.x, v.y, v.z};
        mix(xyz, sizeof xyz);
    }
    mix(triangles.data(), triangles.size() * sizeof(int));
    return h;
}

int NavMesh::polygonCount() const {
    return impl_->polygons;
}

// Appends to both lists without clearing them; AddBox offsets its indices by the vertices already
// there. An empty `include` lets every collider through.
void NavMesh::GatherWorld(const std::function<bool(const Collider&)>& include,
                          std::vector<Vec3>& vertices, std::vector<int>& triangles) {
    for (Collider* c : World::Get().FindObjectsOfType<Collider>()) {
        // Only fixed, solid things shape the ground. Triggers do not block, and character bodies
        // and anything under a Rigidbody may move away after the mesh is built.
        if (c->isTrigger || !c->enabled() || dynamic_cast<CharacterBody*>(c)) continue;
        if (c->gameObject().GetComponentInParent<Rigidbody>()) continue;
        if (include && !include(*c)) continue;
        AddCollider(*c, vertices, triangles);
    }
}

bool NavMesh::BuildFromWorld(const NavMeshSettings& settings,
                             const std::function<bool(const Collider&)>& include,
                             std::string* error) {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    GatherWorld(include, vertices, triangles);
    return Build(vertices, triangles, settings, error);
}

bool NavMesh::Build(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                    const NavMeshSettings& s, std::string* error) {
    impl_->Clear();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (vertices.empty() || triangles.size() < 3 || triangles.size() % 3 != 0)
        return fail("no triangles to build from");
    // Recast reads vertices by these indices without checking them.
    for (int i : triangles)
        if (i < 0 || i >= static_cast<int>(vertices.size()))
            return fail("a triangle names a vertex that does not exist");
    const int nv = static_cast<int>(vertices.size());
    const int nt = static_cast<int>(triangles.size() / 3);
    std::vector<float> verts(static_cast<size_t>(nv) * 3);
    for (int i = 0; i < nv; ++i) {
        verts[static_cast<size_t>(i) * 3] = vertices[static_cast<size_t>(i)].x;
        verts[static_cast<size_t>(i) * 3 + 1] = vertices[static_cast<size_t>(i)].y;
        verts[static_cast<size_t>(i) * 3 + 2] = vertices[static_cast<size_t>(i)].z;
    }

    rcContext ctx(false);
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    // The floor of 0.05 keeps a zero or tiny setting from dividing by zero below or asking for a
    // huge grid.
    cfg.cs = std::max(s.cellSize, 0.05f);
    cfg.ch = std::max(s.cellHeight, 0.05f);
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the cells never promise a walker more
    // than it can do. With cells of 0.25, height 2 gives 8, climb 0.6 gives 2 (from 2.4) and
    // radius 0.4 gives 2 (from 1.6).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas are counted in cells. At a cell size of 0.25, lone regions under 64 cells, 4
    // square units, are dropped, and regions under 400 cells, 25 square units, are merged into
    // neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) return fail("the triangles cover no ground");
    // Bounds memory and build time at 16 million cells: with cells of 0.25 a square of 1000 by
    // 1000 units just fits.
    if (static_cast<long>(cfg.width) * cfg.height > 4000L * 4000L)
        return fail("the ground is too large for one mesh at this cell size");

    // Holds the build's intermediate results so that every early return below frees them.
    struct Parts {
        rcHeightfield* solid = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcContourSet* cset = rcAllocContourSet();
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        ~Parts() {
            rcFreeHeightField(solid);
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(cset);
            rcFreePolyMesh(pmesh);
            rcFreePolyMeshDetail(dmesh);
        }
    } p;
    if (!p.solid || !p.chf || !p.cset || !p.pmesh || !p.dmesh) return fail("out of memory");
    if (!rcCreateHeightfield(&ctx, *p.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch))
        return fail("cannot make the height field");
    // Zero means not walkable. The marking call sets only triangles within the slope limit and
    // leaves the others alone, so the start value matters.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, triangles.data(), nt,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, triangles.data(), areas.data(), nt, *p.solid,
                              cfg.walkableClimb))
        return fail("cannot rasterise the triangles");
    // The order matters: this filter makes spans walkable again, such as a kerb within the climb,
    // while the next two rule spans out. Run after them, it could bring back ledges they had
    // removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.solid);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid, *p.chf))
        return fail("cannot compact the height field");
    // Shrinks the ground by the walker's radius, so that queries can treat the walker as a point
    // and its body still clears the walls.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf))
        return fail("cannot keep the walkers off the walls");
    // Watershed regions: slower to build than the other partitions, but they give compact
    // polygons, and compact polygons give short path queries for every enemy every second.
    if (!rcBuildDistanceField(&ctx, *p.chf)) return fail("cannot build the distance field");
    // Watershed needs the distance field built just above. The border is 0 because a single tile
    // has no neighbours to join.
    if (!rcBuildRegions(&ctx, *p.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("cannot build the regions");
    if (!rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset))
        return fail("cannot build the contours");
    if (!rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh))
        return fail("cannot build the polygons");
    if (p.pmesh->npolys == 0) return fail("nothing is walkable");
    if (!rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *p.dmesh))
        return fail("cannot build the detail mesh");
    // Recast leaves the flags at 0, which WalkFilter rejects, so without this loop no query would
    // find a polygon.
    for (int i = 0; i < p.pmesh->npolys; ++i)
        p.pmesh->flags[i] = p.pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    // The polygons and their bounds,
    params.verts = p.pmesh->verts;
    params.vertCount = p.pmesh->nverts;
    params.polys = p.pmesh->polys;
    params.polyAreas = p.pmesh->areas;
    params.polyFlags = p.pmesh->flags;
    params.polyCount = p.pmesh->npolys;
    params.nvp = p.pmesh->nvp;
    rcVcopy(params.bmin, p.pmesh->bmin);
    rcVcopy(params.bmax, p.pmesh->bmax);
    // the detail mesh over them,
    params.detailMeshes = p.dmesh->meshes;
    params.detailVerts = p.dmesh->verts;
    params.detailVertsCount = p.dmesh->nverts;
    params.detailTris = p.dmesh->tris;
    params.detailTriCount = p.dmesh->ntris;
    // and the walker and the cells they were built for.
    params.walkableHeight = s.agentHeight;
    // World units here, unlike the cell counts in `cfg`. The climb ends up in the tile's header,
    // where the nearest search reads it as its height allowance.
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets box queries, and so every nearest search, visit only part of the polygons.
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return fail("cannot make the mesh data");
    // Moved out of Detour's allocator so that Start gets the same kind of input from Build as from
    // Load.
    std::vector<unsigned char> tile(data, data + size);
    dtFree(data);
    return impl_->Start(tile, error);
}

bool NavMesh::NearestPoint(Vec3 p, Vec3& out) const {
    if (!impl_->query) return false;
    const float pos[3] = {p.x, p.y, p.z};
    float near[3];
    dtPolyRef ref = 0;
    // `out` is written only on success.
    if (dtStatusFailed(impl_->Nearest(pos, &ref, near)) || !ref) return false;
    out = {near[0], near[1], near[2]};
    return true;
}

// `corners` runs from the snapped start to the goal and is left empty on failure. True means there
// is a path, not that it reaches `end`; a caller who needs to know compares the last corner with
// it.
bool NavMesh::FindPath(Vec3 start, Vec3 end, std::vector<Vec3>& corners) const {
    corners.clear();
    dtNavMeshQuery* q = impl_->query;
    if (!q) return false;
    const dtQueryFilter& filter = WalkFilter();
    const float a[3] = {start.x, start.y, start.z}, b[3] = {end.x, end.y, end.z};
    float sp[3], ep[3];
    dtPolyRef sref = 0, eref = 0;
    if (dtStatusFailed(impl_->Nearest(a, &sref, sp)) || !sref) return false;
    if (dtStatusFailed(impl_->Nearest(b, &eref, ep)) || !eref) return false;
    // Reaching either limit is not a failure to Detour: past 256 polygons the path stops at the
    // last one that fitted, and past 64 corners the list ends early.
    constexpr int kMaxPolys = 256, kMaxCorners = 64;
    dtPolyRef polys[kMaxPolys];
    int npolys = 0;
    if (dtStatusFailed(q->findPath(sref, eref, sp, ep, &filter, polys, &npolys, kMaxPolys)) ||
        npolys == 0)
        return false;
    // An end that cannot be reached: the path leads to the nearest point of the last polygon.
    float goal[3] = {ep[0], ep[1], ep[2]};
    // Also covers a path cut off by the polygon limit. When both ends lie in one polygon this is
    // skipped, and the corners are simply the snapped start and end.
    if (polys[npolys - 1] != eref) q->closestPointOnPoly(polys[npolys - 1], ep, goal, nullptr);
    float path[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int n = 0;
    if (dtStatusFailed(
            q->findStraightPath(sp, goal, polys, npolys, path, flags, refs, &n, kMaxCorners)) ||
        n == 0)
        return false;
    for (int i = 0; i < n; ++i)
        corners.push_back({path[i * 3], path[i * 3 + 1], path[i * 3 + 2]});
    return true;
}

// Picks among polygons that can be reached from the centre and touch the circle. The radius limits
// which polygons are visited, not the point itself, which may lie somewhat outside it.
bool NavMesh::RandomPointAround(Vec3 centre, float radius, const std::function<float()>& random01,
                                Vec3& out) const {
    dtNavMeshQuery* q = impl_->query;
    if (!q) return false;
    const dtQueryFilter& filter = WalkFilter();
    const float c[3] = {centre.x, centre.y, centre.z};
    float near[3], pt[3];
    dtPolyRef ref = 0, found = 0;
    if (dtStatusFailed(impl_->Nearest(c, &ref, near)) || !ref) return false;
    // Set for this one call and reset straight after, because it points at the caller's function,
    // which may not outlive the call.
    gRandom = &random01;
    dtStatus st =
        q->findRandomPointAroundCircle(ref, near, radius, &filter, RandomTrampoline, &found, pt);
    gRandom = nullptr;
    if (dtStatusFailed(st) || !found) return false;
    out = {pt[0], pt[1], pt[2]};
    return true;
}

}  // namespace eng
