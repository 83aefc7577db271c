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

void Broadphase::rayTest(const btVector3& from, const btVector3& to,
                         btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                         const btVector3& aabbMax) {
    if (!dynamicLeaves) {
        btDbvtBroadphase::rayTest(from, to, callback, aabbMin, aabbMax);
        return;
    }
    struct Tester : btDbvt::ICollide {
        explicit Tester(btBroadphaseRayCallback& cb) : cb(cb) {}
        btBroadphaseRayCallback& cb;
        void Process(const btDbvtNode* leaf) override {
            cb.process(static_cast<btBroadphaseProxy*>(leaf->data));
        }
    } tester(callback);
    // The test the tree walk makes of every node, here of the listed leaves only.
    for (btDbvtProxy* proxy : *dynamicLeaves) {
        const btDbvtVolume& v = proxy->leaf->volume;
        const btVector3 bounds[2] = {v.Mins() - aabbMax, v.Maxs() - aabbMin};
        btScalar tmin = 1, lambdaMin = 0;
        if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin,
                       lambdaMin, callback.m_lambda_max))
            callback.process(proxy);
    }
    m_sets[FIXED_SET].rayTestInternal(m_sets[FIXED_SET].m_root, from, to,
                                      callback.m_rayDirectionInverse, callback.m_signs,
                                      callback.m_lambda_max, aabbMin, aabbMax, stack_, tester);
}

const std::vector<btDbvtProxy*>* PhysicsWorld::DynamicLeavesFor(uint32_t mask) {
    if (!charactersGrouped_) {
        for (auto& list : charactersOnLayer_)
            list.clear();
        for (auto& [serial, cs] : characters_) {
            const int layer = cs->collider->gameObject().layer;
            if (layer >= 0 && layer < 32) charactersOnLayer_[layer].push_back(cs);
        }
        charactersGrouped_ = true;
    }
    size_t count = loose_.size();
    for (int layer = 0; layer < 32; ++layer)
        if (mask & (1u << layer)) count += charactersOnLayer_[layer].size();
    // Walking the tree costs about its depth a leaf; a short list is cheaper.
    const int leaves = broadphase_.m_sets[Broadphase::DYNAMIC_SET].m_leaves;
    if (count * 4 >= static_cast<size_t>(leaves)) return nullptr;
    rayLeaves_.clear();
    auto add = [this](btCollisionObject* o) {
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (proxy && proxy->stage != Broadphase::STAGECOUNT) rayLeaves_.push_back(proxy);
    };
    for (btCollisionObject* o : loose_)
        add(o);
    for (int layer = 0; layer < 32; ++layer)
        if (mask & (1u << layer))
            for (ColliderState* cs : charactersOnLayer_[layer])
                add(cs->object.get());
    return &rayLeaves_;
}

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
    broadphase_.dynamicLeaves = DynamicLeavesFor(mask);
    world_.rayTest(from, to, candidates);
    broadphase_.dynamicLeaves = nullptr;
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
