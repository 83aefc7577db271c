#include "platform/CoverPoints.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/world.h"
#include "platform/LevelNavigation.h"

namespace plat {

namespace {

struct State {
    std::vector<eng::Vec3> points;
    bool built = false;
    eng::Ref<eng::GameObject> marker;  // gone with the scene the points belong to
};

State& S() {
    static State s;
    return s;
}

// Cover reaches above a crouching body, and is no floor or yard.
constexpr float kLowestTop = 0.85f, kLargest = 40;
// How far out from a side the point stands: a body's radius and a little.
constexpr float kOut = 0.65f;
// Points nearer than this to one already kept add nothing.
constexpr float kApart = 1.2f;
// Metres between the points along a long side.
constexpr float kSpacing = 3;

void Build(std::vector<eng::Vec3>& out) {
    const eng::NavMesh* nav = LevelNavigation::Get();
    if (!nav) return;
    for (eng::BoxCollider* box : eng::World::Get().FindObjectsOfType<eng::BoxCollider>()) {
        if (box->isTrigger || !box->enabled() || box->attachedRigidbody()) continue;
        const eng::GameObject& o = box->gameObject();
        if (o.GetComponentInParent<eng::CharacterBody>()) continue;
        const eng::Transform& t = o.transform;
        const eng::Vec3 s = eng::Scale(box->size, t.lossyScale());
        const eng::Vec3 c = t.TransformPoint(box->center);
        if (s.x > kLargest || s.z > kLargest) continue;
        // Tall enough to hide behind, measured from the floor its foot stands on.
        if (s.y < kLowestTop) continue;
        const eng::Vec3 right = t.TransformDirection({1, 0, 0});
        const eng::Vec3 fwd = t.TransformDirection({0, 0, 1});
        const eng::Vec3 foot = c - eng::Vec3{0, s.y / 2, 0};
        // Each side: its outward offset, the way along it and its length. A long wall gives a
        // point every few metres.
        struct Side {
            eng::Vec3 out, along;
            float length;
        };
        const Side sides[4] = {{right * (s.x / 2 + kOut), fwd, s.z},
                               {right * -(s.x / 2 + kOut), fwd, s.z},
                               {fwd * (s.z / 2 + kOut), right, s.x},
                               {fwd * -(s.z / 2 + kOut), right, s.x}};
        for (const Side& side : sides) {
            const int n = std::max(1, static_cast<int>(side.length / kSpacing));
            for (int k = 0; k < n; ++k) {
                const float at = (k + 0.5f) / n - 0.5f;
                eng::Vec3 p;
                const eng::Vec3 off = side.out + side.along * (at * side.length);
                const eng::Vec3 want = foot + eng::Vec3{off.x, 0, off.z};
                if (!nav->NearestPoint(want, p)) continue;
                if (eng::Distance(eng::Vec3{p.x, 0, p.z}, eng::Vec3{want.x, 0, want.z}) > 0.5f ||
                    std::fabs(p.y - want.y) > 0.6f)
                    continue;
                bool near = false;
                for (const eng::Vec3& q : out)
                    near = near || eng::Distance(p, q) < kApart;
                if (!near) out.push_back(p);
            }
        }
    }
}

}  // namespace

const std::vector<eng::Vec3>& CoverPoints::Get() {
    State& s = S();
    if (!s.marker) {
        s.points.clear();
        s.built = false;
        s.marker = eng::World::Get().CreateObject("Cover Points");
    }
    if (!s.built) {
        s.built = true;
        Build(s.points);
    }
    return s.points;
}

bool CoverPoints::Covers(eng::Vec3 eye, eng::Vec3 point, float height) {
    const eng::Vec3 to = point + eng::Vec3{0, height, 0} - eye;
    const float dist = to.Length();
    if (dist < 1e-3f) return false;
    // Only the level stands in the way: neither the player nor any character.
    const uint32_t mask =
        eng::kDefaultRaycastLayers & ~(1u << eng::kLayerPlayer) & ~(1u << eng::kLayerCharacters);
    eng::RaycastHit hit;
    return eng::Physics::Raycast(eye, to / dist, hit, dist - 0.3f, mask);
}

}  // namespace plat
