// Ray casts and sphere overlaps.
#include "engine/detail/physics_world.h"
#include "engine/detail/result_filters.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace eng {

namespace {

constexpr float kMaxRayLength = 1e6f;
// A capsule a ray passes this much inside of (and starts this far outside of) is hit for certain
// by the exact test, which stops within a centimetre of the surface.
constexpr double kClearlyInside = 0.02;
constexpr double kEntryTolerance = 1e-3;  // metres the exact entry may lie past the computed one
// The grid of rays' kept corridors (see CorridorFor): its cell, the margin that covers rounding,
// how far out from the origin it reaches, and the most leaves a kept corridor holds.
constexpr btScalar kCorridorCell = 1;
constexpr btScalar kCorridorSlack = 0.01f;
constexpr btScalar kCorridorReach = 1e4f;
constexpr size_t kMaxCorridorLeaves = 16;

struct D3 {
    double x, y, z;
    D3 operator+(D3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(D3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double k) const { return {x * k, y * k, z * k}; }
    double Dot(D3 o) const { return x * o.x + y * o.y + z * o.z; }
};
D3 D(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// The shortest distance between the segments p0-p1 and q0-q1.
double SegmentDistance(D3 p0, D3 p1, D3 q0, D3 q1) {
    const D3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
    double s = 0, t = 0;
    if (a <= 1e-12 && e <= 1e-12) {
        s = t = 0;
    } else if (a <= 1e-12) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = d1.Dot(r);
        if (e <= 1e-12) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = d1.Dot(d2), denom = a * e - b * b;
            s = denom > 1e-12 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const D3 gap = (p0 + d1 * s) - (q0 + d2 * t);
    return std::sqrt(gap.Dot(gap));
}

// Where the ray from `from` to `to` enters the capsule of `object`, in metres from `from`, when
// it starts clearly outside the capsule, passes clearly inside it and enters it before its end.
bool ClearlyEnters(const btCollisionObject& object, const btVector3& from, const btVector3& to,
                   double& entry) {
    auto* capsule = static_cast<const btCapsuleShape*>(object.getCollisionShape());
    const btTransform& pose = object.getWorldTransform();
    const D3 axis = D(pose.getBasis().getColumn(capsule->getUpAxis()));
    const D3 centre = D(pose.getOrigin());
    const double r = capsule->getRadius(), h = capsule->getHalfHeight();
    const D3 p = centre - axis * h, q = centre + axis * h;  // the axis segment
    const D3 a = D(from), b = D(to);
    const D3 ray = b - a;
    const double length = std::sqrt(ray.Dot(ray));
    if (length < 1e-6) return false;
    if (SegmentDistance(a, a, p, q) < r + kClearlyInside) return false;
    if (SegmentDistance(a, b, p, q) > r - kClearlyInside) return false;
    // The first point of the ray within r of the axis segment: on the side, else on a cap.
    const D3 dir = ray * (1 / length);
    const D3 ba = q - p, oa = a - p;
    const double baba = ba.Dot(ba), bard = ba.Dot(dir), baoa = ba.Dot(oa), rdoa = dir.Dot(oa),
                 oaoa = oa.Dot(oa);
    const double k2 = baba - bard * bard;
    if (k2 < 1e-9 * std::max(baba, 1e-9)) return false;  // along the axis: leave it exact
    const double k1 = baba * rdoa - baoa * bard, k0 = baba * oaoa - baoa * baoa - r * r * baba;
    double disc = k1 * k1 - k2 * k0;
    if (disc < 0) return false;
    double t = (-k1 - std::sqrt(disc)) / k2;
    const double y = baoa + t * bard;
    if (y <= 0 || y >= baba) {
        const D3 oc = y <= 0 ? oa : a - q;
        const double c1 = dir.Dot(oc), c0 = oc.Dot(oc) - r * r;
        disc = c1 * c1 - c0;
        if (disc < 0) return false;
        t = -c1 - std::sqrt(disc);
    }
    if (!(t > kClearlyInside) || t > length - kClearlyInside) return false;
    entry = t;
    return true;
}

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

// Hands each leaf a tree walk reaches to a broadphase callback.
template <class Callback>
struct LeafTester : btDbvt::ICollide {
    explicit LeafTester(Callback& cb) : cb(cb) {}
    Callback& cb;
    void Process(const btDbvtNode* leaf) override {
        cb.process(static_cast<btBroadphaseProxy*>(leaf->data));
    }
};

}  // namespace

void Broadphase::rayTest(const btVector3& from, const btVector3& to,
                         btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                         const btVector3& aabbMax) {
    if (!dynamicLeaves && !fixedLeaves) {
        btDbvtBroadphase::rayTest(from, to, callback, aabbMin, aabbMax);
        return;
    }
    LeafTester<btBroadphaseRayCallback> tester(callback);
    // The test the tree walk makes of every node, here of the listed leaves only.
    auto testList = [&](const std::vector<btDbvtProxy*>& leaves) {
        for (btDbvtProxy* proxy : leaves) {
            const btDbvtVolume& v = proxy->leaf->volume;
            const btVector3 bounds[2] = {v.Mins() - aabbMax, v.Maxs() - aabbMin};
            btScalar tmin = 1, lambdaMin = 0;
            if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin,
                           lambdaMin, callback.m_lambda_max))
                callback.process(proxy);
        }
    };
    for (int set : {DYNAMIC_SET, FIXED_SET}) {
        const std::vector<btDbvtProxy*>* list = set == DYNAMIC_SET ? dynamicLeaves : fixedLeaves;
        if (list)
            testList(*list);
        else
            m_sets[set].rayTestInternal(m_sets[set].m_root, from, to,
                                        callback.m_rayDirectionInverse, callback.m_signs,
                                        callback.m_lambda_max, aabbMin, aabbMax, stack_, tester);
    }
}

void Broadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                          btBroadphaseAabbCallback& callback) {
    if (!dynamicLeaves && !fixedLeaves) {
        btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
        return;
    }
    LeafTester<btBroadphaseAabbCallback> tester(callback);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (int set : {DYNAMIC_SET, FIXED_SET}) {
        const std::vector<btDbvtProxy*>* list = set == DYNAMIC_SET ? dynamicLeaves : fixedLeaves;
        if (list) {
            for (btDbvtProxy* proxy : *list)
                if (Intersect(proxy->leaf->volume, bounds)) callback.process(proxy);
        } else {
            m_sets[set].collideTV(m_sets[set].m_root, bounds, tester);
        }
    }
}

bool Broadphase::AlwaysFresh(const btBroadphaseProxy& proxy) {
    auto* o = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    auto* cs = static_cast<const ColliderState*>(o->getCollisionShape()->getUserPointer());
    return cs && cs->object.get() == o && (cs->isCharacter() || cs->carried);
}

bool Broadphase::MayPair(const btBroadphaseProxy& proxy) {
    if (m_paircache->getNumOverlappingPairs() > 0) return true;
    if (proxy.m_collisionFilterMask == 0) return false;
    return proxy.m_collisionFilterGroup != btBroadphaseProxy::StaticFilter ||
           (proxy.m_collisionFilterMask & btBroadphaseProxy::StaticFilter) != 0 ||
           pairsWithStatic_ > 0;
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                         const btVector3& aabbMax, btDispatcher* dispatcher) {
    auto* p = static_cast<btDbvtProxy*>(proxy);
    // Any new bounds take a fixed leaf over to the dynamic tree.
    if (p->stage == STAGECOUNT) ++fixedRevision_;
    // A character or what it carries, still inside its leaf, needs only its bounds noted, as
    // Bullet would note them: the tree stays as it is, and where such a leaf stands in the list
    // of fresh leaves never matters (refreshed at every step, it never goes over to the fixed
    // tree).
    if (p->stage == m_stageCurrent && AlwaysFresh(*proxy) &&
        p->leaf->volume.Contain(btDbvtVolume::FromMM(aabbMin, aabbMax))) {
        ++m_updates_call;
        proxy->m_aabbMin = aabbMin;
        proxy->m_aabbMax = aabbMax;
        return;
    }
    // A leaf moved among leaves it cannot pair with (a walking character among static
    // colliders) is refitted as ever; Bullet's deferred mode leaves out only the pair search.
    if (!MayPair(*proxy)) m_deferedcollide = true;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = false;
}

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                           int shapeType, void* userPtr, int collisionFilterGroup,
                                           int collisionFilterMask, btDispatcher* dispatcher) {
    if (PairsWithStatic(collisionFilterGroup, collisionFilterMask)) ++pairsWithStatic_;
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                         collisionFilterMask, dispatcher);
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (static_cast<btDbvtProxy*>(proxy)->stage == STAGECOUNT) ++fixedRevision_;
    if (PairsWithStatic(proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask))
        --pairsWithStatic_;
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The pass moves the leaves that stood still into the fixed tree and takes none out.
    const int fixed = m_sets[FIXED_SET].m_leaves;
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    if (m_sets[FIXED_SET].m_leaves != fixed) ++fixedRevision_;
}

void Broadphase::GatherFixed(const btVector3& from, const btVector3& to, btScalar grow,
                             bool segment, std::vector<btDbvtProxy*>& out) {
    struct Collect : btDbvt::ICollide {
        std::vector<btDbvtProxy*>* out;
        void Process(const btDbvtNode* leaf) override {
            out->push_back(static_cast<btDbvtProxy*>(leaf->data));
        }
    } collect;
    collect.out = &out;
    out.clear();
    const btDbvt& fixed = m_sets[FIXED_SET];
    const btVector3 g(grow, grow, grow);
    btVector3 dir = to - from;
    const btScalar length = dir.length();
    if (!segment || length < 1e-3f) {
        btVector3 mn = from, mx = from;
        mn.setMin(to);
        mx.setMax(to);
        fixed.collideTV(fixed.m_root, btDbvtVolume::FromMM(mn - g, mx + g), collect);
        return;
    }
    // The ray set-up of Bullet's own ray test.
    dir /= length;
    btVector3 inverse;
    unsigned signs[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        signs[i] = inverse[i] < 0;
    }
    fixed.rayTestInternal(fixed.m_root, from, to, inverse, signs, dir.dot(to - from), -g, g, stack_,
                          collect);
}

void PhysicsWorld::GroupLoose() {
    if (groupedRevision_ == looseRevision_) return;
    groupedRevision_ = looseRevision_;
    for (uint32_t m = carriedLayers_; m; m &= m - 1)
        carriedOnLayer_[__builtin_ctz(m)].clear();
    carriedLayers_ = 0;
    looseUncarried_.clear();
    for (btCollisionObject* o : loose_) {
        const btCollisionShape* shape = o->getCollisionShape();
        const auto* cs = shape->isCompound()
                             ? nullptr
                             : static_cast<const ColliderState*>(shape->getUserPointer());
        if (!cs || !cs->carried) {
            looseUncarried_.push_back(o);
            continue;
        }
        // Carried ones by layer, read at the sync as the characters' are.
        const int layer = cs->collider->gameObject().layer;
        if (layer < 0 || layer >= 32) continue;  // no ray sees it
        carriedOnLayer_[layer].push_back(o);
        carriedLayers_ |= 1u << layer;
    }
}

const std::vector<btDbvtProxy*>* PhysicsWorld::LeavesApartFromCharacters() {
    GroupLoose();
    const int leaves = broadphase_.m_sets[Broadphase::DYNAMIC_SET].m_leaves;
    if (looseUncarried_.size() * 4 >= static_cast<size_t>(leaves)) return nullptr;
    moverLeaves_.clear();
    for (btCollisionObject* o : looseUncarried_) {
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (proxy && proxy->stage != Broadphase::STAGECOUNT) moverLeaves_.push_back(proxy);
    }
    return &moverLeaves_;
}

const std::vector<btDbvtProxy*>* PhysicsWorld::DynamicLeavesFor(uint32_t mask) {
    if (!charactersGrouped_) {
        for (uint32_t m = characterLayers_; m; m &= m - 1)
            charactersOnLayer_[__builtin_ctz(m)].clear();
        characterLayers_ = 0;
        for (auto& [serial, cs] : characters_) {
            const int layer = cs->collider->gameObject().layer;
            if (layer < 0 || layer >= 32) continue;
            charactersOnLayer_[layer].push_back(cs);
            characterLayers_ |= 1u << layer;
        }
        charactersGrouped_ = true;
    }
    GroupLoose();
    const uint32_t seen = mask & characterLayers_;
    const uint32_t seenCarried = mask & carriedLayers_;
    size_t count = looseUncarried_.size();
    for (uint32_t m = seen; m; m &= m - 1)
        count += charactersOnLayer_[__builtin_ctz(m)].size();
    for (uint32_t m = seenCarried; m; m &= m - 1)
        count += carriedOnLayer_[__builtin_ctz(m)].size();
    // Walking the tree costs about its depth a leaf; a short list is cheaper.
    const int leaves = broadphase_.m_sets[Broadphase::DYNAMIC_SET].m_leaves;
    if (count * 4 >= static_cast<size_t>(leaves)) return nullptr;
    rayLeaves_.clear();
    auto add = [this](btCollisionObject* o) {
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (proxy && proxy->stage != Broadphase::STAGECOUNT) rayLeaves_.push_back(proxy);
    };
    for (btCollisionObject* o : looseUncarried_)
        add(o);
    for (uint32_t m = seenCarried; m; m &= m - 1)
        for (btCollisionObject* o : carriedOnLayer_[__builtin_ctz(m)])
            add(o);
    for (uint32_t m = seen; m; m &= m - 1)
        for (ColliderState* cs : charactersOnLayer_[__builtin_ctz(m)])
            add(cs->object.get());
    return &rayLeaves_;
}

const std::vector<btDbvtProxy*>* PhysicsWorld::CorridorFor(const btVector3& from,
                                                           const btVector3& to) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(from[i]) < kCorridorReach && std::fabs(to[i]) < kCorridorReach))
            return nullptr;
    CorridorKey key;
    for (int i = 0; i < 3; ++i) {
        key.cell[i] = static_cast<int32_t>(Floor(from[i] / kCorridorCell));
        key.cell[3 + i] = static_cast<int32_t>(Floor(to[i] / kCorridorCell));
    }
    Corridor& corridor = corridors_[CorridorHash()(key) % corridors_.size()];
    const uint64_t revision = broadphase_.fixedRevision();
    // A ray between two cells that no ray went between lately walks the tree, and is only
    // noted: most such rays are not cast again (a blast's lines of sight), and keeping their
    // leaves would cost more than the walk.
    if (!(corridor.key == key) || corridor.revision != revision) {
        corridor.key = key;
        corridor.revision = revision;
        corridor.state = Corridor::State::Seen;
        return nullptr;
    }
    if (corridor.state == Corridor::State::Seen) {
        // A point of the one cell lies within half a cell of its middle on each axis, and so
        // does every point of a ray between the two cells from the line between their middles.
        auto middle = [&key](int at) {
            return btVector3((static_cast<btScalar>(key.cell[at]) + 0.5f) * kCorridorCell,
                             (static_cast<btScalar>(key.cell[at + 1]) + 0.5f) * kCorridorCell,
                             (static_cast<btScalar>(key.cell[at + 2]) + 0.5f) * kCorridorCell);
        };
        broadphase_.GatherFixed(middle(0), middle(3), kCorridorCell / 2 + kCorridorSlack, true,
                                corridor.leaves);
        // Among many leaves the walk, which passes over the tree's empty parts, is quicker.
        corridor.state = corridor.leaves.size() <= kMaxCorridorLeaves ? Corridor::State::Kept
                                                                      : Corridor::State::Crowded;
    }
    return corridor.state == Corridor::State::Kept ? &corridor.leaves : nullptr;
}

// A ray of at most `maxDistance` and the colliders whose bounds it crosses, by where it enters
// them (then by the order they were put in): the order in which the exact tests run. False for
// no ray (no direction or length).
bool PhysicsWorld::StartRay(Vec3 origin, Vec3 direction, float maxDistance, RayCallback& cb,
                            RayQuery& q) {
    q.dir = direction.Normalized();
    if (q.dir.SqrLength() == 0 || !(maxDistance > 0)) return false;
    Prepare();
    q.length = std::min(maxDistance, kMaxRayLength);
    q.from = Bt(origin);
    q.to = Bt(origin + q.dir * q.length);
    q.fromT = Translation(origin);
    q.toT = Translation(origin + q.dir * q.length);
    RayCandidates candidates(q.from, q.to, cb);
    broadphase_.dynamicLeaves = DynamicLeavesFor(cb.mask);
    broadphase_.fixedLeaves = CorridorFor(q.from, q.to);
    world_.rayTest(q.from, q.to, candidates);
    broadphase_.dynamicLeaves = nullptr;
    broadphase_.fixedLeaves = nullptr;
    q.found = std::move(candidates.found);
    std::sort(q.found.begin(), q.found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first
                                  : a.second->getUserIndex() < b.second->getUserIndex();
    });
    return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t mask) {
    hit = RaycastHit{};
    RayCallback cb(mask);
    RayQuery q;
    if (!StartRay(origin, direction, maxDistance, cb, q)) return false;
    for (auto& [enter, object] : q.found) {
        if (cb.best && enter > cb.m_closestHitFraction) break;
        btCollisionWorld::rayTestSingle(q.fromT, q.toT, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb);
    }
    if (!cb.best) return false;
    hit.collider = cb.best->collider;
    hit.distance = cb.m_closestHitFraction * q.length;
    hit.point = origin + q.dir * hit.distance;
    hit.normal = V(cb.normal).Normalized();
    return true;
}

bool PhysicsWorld::FirstHitIs(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                              const std::function<bool(const Collider&)>& target) {
    RayCallback cb(mask);
    RayQuery q;
    if (!StartRay(origin, direction, maxDistance, cb, q)) return false;
    for (size_t i = 0; i < q.found.size(); ++i) {
        auto [enter, object] = q.found[i];
        if (cb.best && enter > cb.m_closestHitFraction) break;
        // Before any hit, a target's capsule that the ray passes well inside: the exact test
        // hits it no farther than where the ray enters it, and when nothing else's bounds begin
        // before that, nothing is tested after it.
        if (!cb.best && object->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            ColliderState* cs = OwnShapeState(object->getBroadphaseHandle());
            double entry = 0;
            if (cs && cb.Accept(*cs) && ClearlyEnters(*object, q.from, q.to, entry) &&
                (i + 1 == q.found.size() ||
                 q.found[i + 1].first > (entry + kEntryTolerance) / q.length) &&
                target(*cs->collider))
                return true;
        }
        btCollisionWorld::rayTestSingle(q.fromT, q.toT, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb);
    }
    return cb.best && target(*cb.best->collider);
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

bool Physics::FirstHitIs(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                         const std::function<bool(const Collider&)>& target) {
    return PhysicsWorld::Get().FirstHitIs(origin, direction, maxDistance, mask, target);
}

float Physics::BlastShare(float distance, float radius) {
    if (!(radius > 0)) return 0;
    return std::clamp(1 - distance / radius, 0.0f, 1.0f);
}

size_t Physics::Blast(const BlastQuery& q, const std::function<void(const BlastReach&)>& reach) {
    // A line of sight ends this far past the body's pivot, so that a pivot on its collider's
    // surface is still reached.
    constexpr float kSightPastPivot = 0.01f;
    if (!(q.radius > 0)) return 0;
    // Held as handles: damage dealt for one collider may remove what a later one would reach.
    std::vector<Ref<Collider>> found;
    for (Collider* c : OverlapSphere(q.centre, q.radius, q.mask, q.ignoreTriggers))
        found.emplace_back(c);
    Ref<GameObject> source(q.source);
    for (const auto& ref : found) {
        Collider* c = ref.get();
        if (!c || (q.source && !source)) continue;
        GameObject& body = c->gameObject();
        if (&body == q.source) continue;
        const Vec3 pivot = body.transform.position();
        const float distance = (pivot - q.centre).Length();
        BlastReach r{*c,
                     body,
                     pivot,
                     distance,
                     BlastShare(distance, q.radius),
                     BlastReach::Sight::Unchecked};
        if (q.lineOfSight) {
            RaycastHit hit;
            // The line of sight ends at the body: what lies beyond it cannot block it.
            if (!Raycast(q.centre, (pivot - q.centre).Normalized(), hit,
                         distance + kSightPastPivot))
                r.sight = BlastReach::Sight::Missed;
            else if (hit.collider == body.GetComponent<Collider>())
                r.sight = BlastReach::Sight::Clear;
            else
                r.sight = BlastReach::Sight::Blocked;
        }
        reach(r);
    }
    return found.size();
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 centre, float radius, uint32_t mask,
                                              bool ignoreTriggers) {
    return PhysicsWorld::Get().OverlapSphere(centre, radius, mask, ignoreTriggers);
}

void Physics::SyncTransforms() {
    PhysicsWorld::Get().FullSync();
}

}  // namespace eng
