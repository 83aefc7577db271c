// Ray casts and sphere overlaps.
#include "engine/physics/physics_world.h"
#include "engine/physics/result_filters.h"

namespace eng {

namespace {

constexpr float kMaxRayLength = 1e6f;

struct RayCandidates : btCollisionWorld::RayResultCallback {
    RayCandidates(btVector3 from, btVector3 to, const RayCallback& filter)
        : from(from), to(to), filter(filter) {}
    btVector3 from, to;
    const RayCallback& filter;
    mutable std::vector<std::pair<btScalar, btCollisionObject*>> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!filter.needsCollision(proxy)) return false;
        btScalar enter = 1;
        btVector3 normal;
        if (btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, enter, normal))
            found.emplace_back(enter, static_cast<btCollisionObject*>(proxy->m_clientObject));
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
};

}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t mask) {
    hit = RaycastHit{};
    Vec3 dir = direction.Normalized();
    if (dir.SqrLength() == 0 || !(maxDistance > 0)) return false;
    Prepare();
    float length = std::min(maxDistance, kMaxRayLength);
    btVector3 from = Bt(origin), to = Bt(origin + dir * length);
    RayCallback cb(mask);
    RayCandidates candidates(from, to, cb);
    world_.rayTest(from, to, candidates);
    auto& found = candidates.found;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first
                                  : a.second->getUserIndex() < b.second->getUserIndex();
    });
    const btTransform fromT = Translation(origin), toT = Translation(origin + dir * length);
    for (auto& [enter, object] : found) {
        if (cb.best && enter > cb.m_closestHitFraction) break;
        btCollisionWorld::rayTestSingle(fromT, toT, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb);
    }
    if (!cb.best) return false;
    hit.collider = cb.best->collider;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = V(cb.normal).Normalized();
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, uint32_t mask,
                                                   bool ignoreTriggers) {
    std::vector<Collider*> out;
    if (!(radius >= 0)) return out;
    Prepare();
    btSphereShape sphere(std::max(radius, 1e-6f));
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(Translation(centre));
    auto accept = [mask, ignoreTriggers](const ColliderState& cs) {
        return (mask & LayerBit(cs.collider->gameObject().layer)) &&
               !(ignoreTriggers && cs.isTrigger());
    };
    TouchCallback<decltype(accept)> cb(&query, accept);
    cb.ballCentre = Bt(centre);
    cb.ballRadius = radius;
    world_.contactTest(&query, cb);
    for (ColliderState* cs : SortedUnique(std::move(cb.hits)))
        out.push_back(cs->collider);
    return out;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      uint32_t mask) {
    return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, mask);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 centre, float radius, uint32_t mask,
                                              bool ignoreTriggers) {
    return PhysicsWorld::Get().OverlapSphere(centre, radius, mask, ignoreTriggers);
}

void Physics::SyncTransforms() {
    PhysicsWorld::Get().FullSync();
}

}  // namespace eng
