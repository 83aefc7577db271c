// Ray casts and sphere overlaps.
#include "engine/detail/physics_world.h"
#include "engine/detail/result_filters.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace eng {

namespace {

constexpr float kMaxRayLength = 1e6f;
// The grid of rays' kept corridors (see CorridorFor): its cell, the margin that covers rounding,
// how far out from the origin it reaches, and the most leaves a kept corridor holds.
constexpr btScalar kCorridorCell = 1;
constexpr btScalar kCorridorSlack = 0.01f;
constexpr btScalar kCorridorReach = 1e4f;
constexpr size_t kMaxCorridorLeaves = 16;

// Hands each leaf a tree walk reaches to a function.
template <class F>
struct LeafVisitor : btDbvt::ICollide {
    explicit LeafVisitor(F& f) : f(f) {}
    F& f;
    void Process(const btDbvtNode* leaf) override { f(static_cast<btDbvtProxy*>(leaf->data)); }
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

bool Broadphase::IsWalker(const btBroadphaseProxy& proxy) {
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
    if (p->stage == STAGECOUNT) {
        ++fixedRevision_;
    } else if (p->leaf->volume.Contain(btDbvtVolume::FromMM(aabbMin, aabbMax))) {
        // Still inside its leaf: all Bullet does is note the bounds and mark the leaf fresh
        // (first in the list of this stage's leaves), without going through the tree.
        ++m_updates_call;
        if (p->links[0])
            p->links[0]->links[1] = p->links[1];
        else
            m_stageRoots[p->stage] = p->links[1];
        if (p->links[1]) p->links[1]->links[0] = p->links[0];
        p->links[0] = nullptr;
        p->links[1] = m_stageRoots[m_stageCurrent];
        if (p->links[1]) p->links[1]->links[0] = p;
        m_stageRoots[m_stageCurrent] = p;
        p->stage = m_stageCurrent;
        p->m_aabbMin = aabbMin;
        p->m_aabbMax = aabbMax;
        return;
    }
    // A leaf moved among leaves it cannot pair with (a walking character among static
    // colliders) is refitted without the pair search (Bullet's deferred mode), and a
    // character's or a carried collider's leaf then with room for some frames of walking.
    // The room a walker's leaf is given (Bullet's own margin is 5 cm): some ten frames of
    // walking, so that a walking enemy goes through the tree every tenth frame, not every one.
    constexpr btScalar kWalkerMargin = 0.3f;
    const bool alone = !MayPair(*proxy);
    const btScalar margin = gDbvtMargin;
    if (alone) {
        m_deferedcollide = true;
        if (IsWalker(*proxy)) gDbvtMargin = kWalkerMargin;
    }
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = false;
    gDbvtMargin = margin;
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

void Broadphase::WalkRay(int set, const btVector3& from, const btVector3& to,
                         const btVector3& inverse, unsigned signs[3], btScalar lambdaMax,
                         btDbvt::ICollide& out) {
    const btVector3 none(0, 0, 0);
    m_sets[set].rayTestInternal(m_sets[set].m_root, from, to, inverse, signs, lambdaMax, none, none,
                                stack_, out);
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
    ++groupings_;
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
    // Most rays in a row are on one mask, while nothing changed.
    const RayLeaves& last = rayLeaves_[lastRayLeaves_];
    if (charactersGrouped_ && groupedRevision_ == looseRevision_ && last.mask == mask &&
        last.groupings == groupings_ && last.fixedRevision == broadphase_.fixedRevision() &&
        last.leaves == broadphase_.m_sets[Broadphase::DYNAMIC_SET].m_leaves)
        return last.walk ? nullptr : &last.list;
    return DynamicLeavesAfresh(mask);
}

const std::vector<btDbvtProxy*>* PhysicsWorld::DynamicLeavesAfresh(uint32_t mask) {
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
        ++groupings_;
    }
    GroupLoose();
    // The list stays while nothing it is made from changed: the groups, and which leaves are in
    // the dynamic tree.
    const uint64_t fixedRevision = broadphase_.fixedRevision();
    const int leaves = broadphase_.m_sets[Broadphase::DYNAMIC_SET].m_leaves;
    for (size_t i = 0; i < rayLeaves_.size(); ++i) {
        const RayLeaves& kept = rayLeaves_[i];
        if (kept.mask == mask && kept.groupings == groupings_ &&
            kept.fixedRevision == fixedRevision && kept.leaves == leaves) {
            lastRayLeaves_ = i;
            return kept.walk ? nullptr : &kept.list;
        }
    }
    lastRayLeaves_ = nextRayLeaves_++ % rayLeaves_.size();
    RayLeaves& kept = rayLeaves_[lastRayLeaves_];
    kept.mask = mask;
    kept.groupings = groupings_;
    kept.fixedRevision = fixedRevision;
    kept.leaves = leaves;
    kept.walk = !GatherDynamicLeaves(mask, kept.list);
    return kept.walk ? nullptr : &kept.list;
}

bool PhysicsWorld::GatherDynamicLeaves(uint32_t mask, std::vector<btDbvtProxy*>& out) {
    const uint32_t seen = mask & characterLayers_;
    const uint32_t seenCarried = mask & carriedLayers_;
    size_t count = looseUncarried_.size();
    for (uint32_t m = seen; m; m &= m - 1)
        count += charactersOnLayer_[__builtin_ctz(m)].size();
    for (uint32_t m = seenCarried; m; m &= m - 1)
        count += carriedOnLayer_[__builtin_ctz(m)].size();
    // Walking the tree costs about its depth a leaf; a short list is cheaper.
    const int leaves = broadphase_.m_sets[Broadphase::DYNAMIC_SET].m_leaves;
    if (count * 4 >= static_cast<size_t>(leaves)) return false;
    out.clear();
    auto add = [&out](btCollisionObject* o) {
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (proxy && proxy->stage != Broadphase::STAGECOUNT) out.push_back(proxy);
    };
    for (btCollisionObject* o : looseUncarried_)
        add(o);
    for (uint32_t m = seenCarried; m; m &= m - 1)
        for (btCollisionObject* o : carriedOnLayer_[__builtin_ctz(m)])
            add(o);
    for (uint32_t m = seen; m; m &= m - 1)
        for (ColliderState* cs : charactersOnLayer_[__builtin_ctz(m)])
            add(cs->object.get());
    return true;
}

void PhysicsWorld::KeepCorridor(Corridor& corridor) {
    const CorridorKey& key = corridor.key;
    // A point of the one cell lies within half a cell of its middle on each axis, and so
    // does every point of a ray between the two cells from the line between their middles.
    auto middle = [&key](int at) {
        return btVector3((static_cast<btScalar>(key.cell[at]) + 0.5f) * kCorridorCell,
                         (static_cast<btScalar>(key.cell[at + 1]) + 0.5f) * kCorridorCell,
                         (static_cast<btScalar>(key.cell[at + 2]) + 0.5f) * kCorridorCell);
    };
    broadphase_.GatherFixed(middle(0), middle(3), kCorridorCell / 2 + kCorridorSlack, true,
                            corridor.leaves);
    // No ray hits a trigger (a collider that becomes one, or stops being one, is placed anew,
    // which changes the fixed tree's revision).
    std::erase_if(corridor.leaves, [](btDbvtProxy* proxy) {
        const ColliderState* cs = OwnShapeState(proxy);
        return cs && cs->isTrigger();
    });
    // Among many leaves the walk, which passes over the tree's empty parts, is quicker.
    corridor.state = corridor.leaves.size() <= kMaxCorridorLeaves ? Corridor::State::Kept
                                                                  : Corridor::State::Crowded;
}

const std::vector<btDbvtProxy*>* PhysicsWorld::CorridorFor(const btVector3& from,
                                                           const btVector3& to) {
    CorridorKey key;
    for (int i = 0; i < 3; ++i) {
        const btScalar a = from[i] / kCorridorCell, b = to[i] / kCorridorCell;
        if (!(std::fabs(a) < kCorridorReach && std::fabs(b) < kCorridorReach)) return nullptr;
        // Floored: within the reach a float converts to an integer exactly when it is one.
        const auto ca = static_cast<int32_t>(a), cb = static_cast<int32_t>(b);
        key.cell[i] = ca - (static_cast<btScalar>(ca) > a);
        key.cell[3 + i] = cb - (static_cast<btScalar>(cb) > b);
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
    if (corridor.state == Corridor::State::Seen) KeepCorridor(corridor);
    return corridor.state == Corridor::State::Kept ? &corridor.leaves : nullptr;
}

bool PhysicsWorld::Walked(const RayQuery& q, const RayCandidate& c) {
    if (c.walked) return true;
    const btDbvtVolume& v =
        static_cast<btDbvtProxy*>(c.object->getBroadphaseHandle())->leaf->volume;
    const btVector3 bounds[2] = {v.Mins(), v.Maxs()};
    btScalar tmin = 1;
    return btRayAabb2(q.from, q.inverse, q.signs, bounds, tmin, 0, q.lambdaMax);
}

bool PhysicsWorld::Enters(const RayQuery& q, RayCandidate& c) {
    const btBroadphaseProxy* proxy = c.object->getBroadphaseHandle();
    btScalar enter = 1;
    btVector3 normal;
    if (!btRayAabb(q.from, q.to, proxy->m_aabbMin, proxy->m_aabbMax, enter, normal)) return false;
    c.enter = enter;
    c.order = c.object->getUserIndex();
    return true;
}

bool PhysicsWorld::StartRay(Vec3 origin, Vec3 direction, float maxDistance, const RayCallback& cb,
                            RayQuery& q) {
    q.dir = direction.Normalized();
    if (q.dir.SqrLength() == 0 || !(maxDistance > 0)) return false;
    Prepare();
    q.length = std::min(maxDistance, kMaxRayLength);
    q.from = Bt(origin);
    q.to = Bt(origin + q.dir * q.length);
    // The set-up of the library's own ray walk, so that a leaf passes the same test.
    btVector3 dir = q.to - q.from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
        q.inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        q.signs[i] = q.inverse[i] < 0;
    }
    q.lambdaMax = dir.dot(q.to - q.from);
    rayFound_.clear();
    // A leaf the walk of the tree reports (or one of a list that passes the walk's test), the
    // query's filter, then where the ray enters the collider's own bounds.
    auto take = [&](btDbvtProxy* proxy) {
        if (cb.needsCollision(proxy))
            rayFound_.push_back(
                {0, 0, static_cast<btCollisionObject*>(proxy->m_clientObject), true});
    };
    auto test = [&](btDbvtProxy* proxy) {
        const btDbvtVolume& v = proxy->leaf->volume;
        const btVector3 bounds[2] = {v.Mins(), v.Maxs()};
        btScalar tmin = 1;
        if (btRayAabb2(q.from, q.inverse, q.signs, bounds, tmin, 0, q.lambdaMax)) take(proxy);
    };
    LeafVisitor<decltype(take)> walk(take);
    if (const std::vector<btDbvtProxy*>* list = DynamicLeavesFor(cb.mask)) {
        for (btDbvtProxy* proxy : *list) {
            // A character's leaf is tested only when the exact test of its capsule leaves it
            // in doubt (see FirstHit): a ray deep into the capsule passes it for certain, and
            // one that misses the capsule hits nothing there anyway.
            const ColliderState* cs = OwnShapeState(proxy);
            if (cs && cs->isCharacter()) {
                if (cb.Accept(*cs))
                    rayFound_.push_back(
                        {0, 0, static_cast<btCollisionObject*>(proxy->m_clientObject), false});
            } else {
                test(proxy);
            }
        }
    } else {
        broadphase_.WalkRay(Broadphase::DYNAMIC_SET, q.from, q.to, q.inverse, q.signs, q.lambdaMax,
                            walk);
    }
    if (const std::vector<btDbvtProxy*>* list = CorridorFor(q.from, q.to))
        for (btDbvtProxy* proxy : *list)
            test(proxy);
    else
        broadphase_.WalkRay(Broadphase::FIXED_SET, q.from, q.to, q.inverse, q.signs, q.lambdaMax,
                            walk);
    // One candidate needs no order: where the ray enters its bounds is worked out only if the
    // exact test is unsure of it (see FirstHit). Of more, those whose own bounds the ray enters,
    // few, sorted in place by insertion.
    q.entered = rayFound_.size() != 1;
    if (!q.entered) return true;
    size_t kept = 0;
    for (RayCandidate& c : rayFound_)
        if (Walked(q, c) && Enters(q, c)) rayFound_[kept++] = c;
    rayFound_.resize(kept);
    for (size_t i = 1; i < rayFound_.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            const RayCandidate &a = rayFound_[j - 1], &b = rayFound_[j];
            if (a.enter < b.enter || (a.enter == b.enter && a.order < b.order)) break;
            std::swap(rayFound_[j - 1], rayFound_[j]);
        }
    return true;
}

bool PhysicsWorld::LibraryHit(const RayQuery& q, const RayCallback& cb, btCollisionObject* o,
                              RayHit& hit) const {
    RayCallback one(cb.mask, cb.ignored);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), q.from),
                                    btTransform(btQuaternion::getIdentity(), q.to), o,
                                    o->getCollisionShape(), o->getWorldTransform(), one);
    if (!one.best) return false;
    hit.cs = one.best;
    hit.object = o;
    hit.exact = true;
    hit.fraction = one.m_closestHitFraction;
    hit.lo = hit.hi = hit.fraction;
    hit.normal = one.normal;
    return true;
}

bool PhysicsWorld::LibraryFirstHit(const RayQuery& q, const RayCallback& cb, RayHit& best) const {
    RayCallback all(cb.mask, cb.ignored);
    for (const RayCandidate& c : rayFound_) {
        if (all.best && c.enter > all.m_closestHitFraction) break;
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), q.from),
                                        btTransform(btQuaternion::getIdentity(), q.to), c.object,
                                        c.object->getCollisionShape(),
                                        c.object->getWorldTransform(), all);
    }
    if (!all.best) return false;
    best = RayHit{};
    best.cs = all.best;
    best.object = const_cast<btCollisionObject*>(all.m_collisionObject);
    best.exact = true;
    best.fraction = all.m_closestHitFraction;
    best.lo = best.hi = best.fraction;
    best.normal = all.normal;
    return true;
}

// The library tests the candidates in turn and keeps the nearest hit; it stops at the first
// candidate whose bounds begin beyond that hit. Where the exact test places a hit for certain,
// that is enough to follow it; where it is unsure, or two figures are too near to tell apart,
// the library is asked.
bool PhysicsWorld::FirstHit(const RayQuery& q, const RayCallback& cb, RayHit& best) {
    if (!q.entered) {
        // A lone candidate: a certain hit needs no figures; an unsure one must be a candidate of
        // the library's too, its leaf and its own bounds entered, before the library is asked.
        RayCandidate& c = rayFound_[0];
        ColliderState* cs = c.object->getCollisionShape()->isCompound()
                                ? nullptr
                                : OwnShapeState(c.object->getBroadphaseHandle());
        const RayBracket b = cs ? BracketRay(*c.object, q.from, q.to, false) : RayBracket{};
        if (b.kind == RayBracket::Kind::Miss) return false;
        if (b.kind == RayBracket::Kind::Hit) {
            best = RayHit{};
            best.cs = cs;
            best.object = c.object;
            best.lo = b.lo;
            best.hi = b.hi;
            return true;
        }
        return Walked(q, c) && Enters(q, c) && LibraryHit(q, cb, c.object, best);
    }
    auto library = [&] { return LibraryFirstHit(q, cb, best); };
    bool found = false;
    auto sharpen = [&](RayHit& h) { return h.exact || LibraryHit(q, cb, h.object, h); };
    for (const RayCandidate& c : rayFound_) {
        if (found) {
            if (c.enter > best.hi) break;
            if (c.enter > best.lo) {
                if (!sharpen(best)) return library();
                if (c.enter > best.fraction) break;
            }
        }
        RayHit hit;
        ColliderState* cs = c.object->getCollisionShape()->isCompound()
                                ? nullptr
                                : OwnShapeState(c.object->getBroadphaseHandle());
        const RayBracket b = cs ? BracketRay(*c.object, q.from, q.to) : RayBracket{};
        if (b.kind == RayBracket::Kind::Miss) continue;
        if (b.kind == RayBracket::Kind::Hit) {
            hit.cs = cs;
            hit.object = c.object;
            hit.lo = b.lo;
            hit.hi = b.hi;
        } else if (!LibraryHit(q, cb, c.object, hit)) {
            continue;
        }
        if (!found) {
            best = hit;
            found = true;
        } else if (hit.hi < best.lo) {
            best = hit;
        } else if (!(hit.lo >= best.hi)) {
            // The library keeps the earlier of two equal hits.
            if (!sharpen(best) || !sharpen(hit)) return library();
            if (hit.fraction < best.fraction) best = hit;
        }
    }
    return found;
}

bool PhysicsWorld::Struck(Vec3 origin, const RayQuery& q, const RayHit& best, RaycastHit& hit) {
    hit.collider = best.cs->collider;
    hit.distance = best.fraction * q.length;
    hit.point = origin + q.dir * hit.distance;
    hit.normal = V(best.normal).Normalized();
    return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t mask) {
    hit = RaycastHit{};
    RayCallback cb(mask);
    RayQuery q;
    RayHit best;
    if (!StartRay(origin, direction, maxDistance, cb, q) || !FirstHit(q, cb, best)) return false;
    // Where and how it struck: the library's own figures.
    if (!best.exact && !LibraryHit(q, cb, best.object, best) && !LibraryFirstHit(q, cb, best))
        return false;
    return Struck(origin, q, best, hit);
}

bool PhysicsWorld::LibraryRaycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                                  uint32_t mask) {
    hit = RaycastHit{};
    RayCallback cb(mask);
    RayQuery q;
    if (!StartRay(origin, direction, maxDistance, cb, q)) return false;
    // Every leaf of both trees that the library's walk reports, ordered as the library orders.
    rayFound_.clear();
    auto take = [&](btDbvtProxy* proxy) {
        if (cb.needsCollision(proxy))
            rayFound_.push_back(
                {0, 0, static_cast<btCollisionObject*>(proxy->m_clientObject), true});
    };
    LeafVisitor<decltype(take)> walk(take);
    for (int set : {Broadphase::DYNAMIC_SET, Broadphase::FIXED_SET})
        broadphase_.WalkRay(set, q.from, q.to, q.inverse, q.signs, q.lambdaMax, walk);
    std::erase_if(rayFound_, [&q](RayCandidate& c) { return !Enters(q, c); });
    std::sort(rayFound_.begin(), rayFound_.end(), [](const RayCandidate& a, const RayCandidate& b) {
        return a.enter != b.enter ? a.enter < b.enter : a.order < b.order;
    });
    RayHit best;
    return LibraryFirstHit(q, cb, best) && Struck(origin, q, best, hit);
}

bool detail::LibraryRaycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                            uint32_t mask) {
    return PhysicsWorld::Get().LibraryRaycast(origin, direction, hit, maxDistance, mask);
}

bool PhysicsWorld::FirstHitIs(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                              const std::function<bool(const Collider&)>& target) {
    RayCallback cb(mask);
    RayQuery q;
    RayHit best;
    return StartRay(origin, direction, maxDistance, cb, q) && FirstHit(q, cb, best) &&
           target(*best.cs->collider);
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
