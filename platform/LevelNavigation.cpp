#include "platform/LevelNavigation.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/world.h"

namespace plat {

namespace {

struct State {
    std::unique_ptr<eng::NavMesh> mesh;
    bool failed = false;
    uint64_t key = 0;
    bool baked = false;
    bool useBaked = true;
    // An object of the scene the mesh belongs to: when a scene load takes it away, the mesh
    // is of a level that is gone.
    eng::Ref<eng::GameObject> marker;
};

State& S() {
    static State s;
    return s;
}

bool IsObstacle(const eng::Collider& c) {
    return c.gameObject().GetComponentInParent<eng::CharacterBody>() == nullptr;
}

// A kept mesh: "BRNAVMSH", its key, then Detour's tile. False when there is none or it is not
// whole (a wrong key, a cut file).
constexpr char kMagic[8] = {'B', 'R', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr size_t kMaxFile = 64u << 20;

bool LoadBaked(uint64_t key, eng::NavMesh& mesh) {
    std::ifstream in;
    if (!eng::OpenAssetFile(LevelNavigation::BakedFile(key), in)) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxFile) return false;
    in.seekg(0);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    if (bytes.size() < sizeof kMagic + 8 ||
        !std::equal(kMagic, kMagic + sizeof kMagic, bytes.begin()))
        return false;
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i)
        stored |= static_cast<uint64_t>(bytes[sizeof kMagic + static_cast<size_t>(i)]) << (8 * i);
    if (stored != key) return false;
    std::string error;
    if (!mesh.Load(std::vector<unsigned char>(bytes.begin() + sizeof kMagic + 8, bytes.end()),
                   &error)) {
        eng::Log::Warning("navigation mesh: " + LevelNavigation::BakedFile(key).string() + ": " +
                          error + "; built anew");
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path LevelNavigation::BakedFile(uint64_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.nav", static_cast<unsigned long long>(key));
    return eng::AssetsDir() / "navmesh" / name;
}

uint64_t LevelNavigation::CurrentKey() {
    return S().marker ? S().key : 0;
}

bool LevelNavigation::CurrentWasBaked() {
    return S().marker && S().baked;
}

void LevelNavigation::UseBaked(bool on) {
    S().useBaked = on;
}

eng::NavMeshSettings LevelNavigation::Settings() {
    eng::NavMeshSettings s;
    // Coarse cells across, so that a level starts without a noticeable pause; fine ones upwards,
    // so that the mesh climbs the levels' stairs: a cell counts as level ground only when its
    // neighbours uphill and downhill differ by no more than a climb, which at 0.3 m cells lets
    // through slopes up to about 26 degrees.
    s.cellSize = 0.3f;
    s.cellHeight = 0.1f;
    s.agentRadius = 0.35f;
    s.agentHeight = 1.6f;
    s.agentMaxClimb = 0.35f;
    return s;
}

const eng::NavMesh* LevelNavigation::Get() {
    State& s = S();
    if (!s.marker) {
        s.mesh.reset();
        s.failed = false;
        s.key = 0;
        s.baked = false;
        s.marker = eng::World::Get().CreateObject("Navigation Mesh");
    }
    if (s.failed) return nullptr;
    if (!s.mesh) {
        auto mesh = std::make_unique<eng::NavMesh>();
        std::vector<eng::Vec3> vertices;
        std::vector<int> triangles;
        eng::NavMesh::GatherWorld(IsObstacle, vertices, triangles);
        s.key = eng::NavMesh::KeyOf(vertices, triangles, Settings());
        s.baked = s.useBaked && LoadBaked(s.key, *mesh);
        std::string error;
        if (!s.baked && !mesh->Build(vertices, triangles, Settings(), &error)) {
            eng::Log::Warning("navigation mesh: " + error +
                              "; enemies head straight for their goal");
            s.failed = true;
            return nullptr;
        }
        s.mesh = std::move(mesh);
    }
    return s.mesh.get();
}

}  // namespace plat
