#include "platform/LevelNavigation.h"

#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/world.h"

namespace plat {

namespace {

struct State {
    std::unique_ptr<eng::NavMesh> mesh;
    bool failed = false;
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

}  // namespace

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
        s.marker = eng::World::Get().CreateObject("Navigation Mesh");
    }
    if (s.failed) return nullptr;
    if (!s.mesh) {
        auto mesh = std::make_unique<eng::NavMesh>();
        std::string error;
        if (!mesh->BuildFromWorld(Settings(), IsObstacle, &error)) {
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
