// Colliders, bodies, triggers and queries on Bullet.
//
// Every collider owns a Bullet shape built at its object's scale. The solid colliders of a
// Rigidbody are children of that body's compound shape; every other collider (static, trigger,
// character) has a collision object of its own. Triggers never make broadphase pairs: their
// contacts are found by a contact test per trigger after each step, so a static trigger sees a
// kinematic character as well as a falling crate.
#include "engine/physics/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

// Keeps a Bullet world in step with the engine's Transforms and components. Components register
// with the PhysicsWorld singleton, which queues them; PlacePending and FullSync then build shapes,
// choose the body a collider belongs to and copy moved poses in. Simulate syncs, steps, writes
// dynamic poses back and sends trigger and collision events, in that order. Queries and calls that
// change a body run Prepare first, so they see queued changes even between steps. States are owned
// by maps keyed by serial, and raw pointers to them elsewhere must be cleared before a state is
// erased.
BRASTION_COMPONENT(BoxCollider)
BRASTION_COMPONENT(SphereCollider)
BRASTION_COMPONENT(CapsuleCollider)
BRASTION_COMPONENT(Rigidbody)
BRASTION_COMPONENT(CharacterBody)

namespace {

constexpr float kTouch = 1e-4f;    // contacts this far apart still touch
constexpr float kMinSize = 1e-4f;  // smallest shape dimension handed to Bullet
constexpr float kMinMass = 1e-4f;  // a dynamic body never gets infinite mass
constexpr float kSkin = 0.01f;     // gap a character keeps to what it touches
constexpr float kAngularDrag = 0.05f;
constexpr float kMaxRayLength = 1e6f;
constexpr int kSlideIterations = 5;
constexpr size_t kRebalanceBatch = 256;

btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion Bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat Q(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxOf(float a, float b, float c) {
    return std::max(a, std::max(b, c));
}
uint32_t LayerBit(int layer) {
    // A layer outside 0 to 31 yields 0, so a collider on it matches no mask; shifting by such an
    // amount would be undefined. Layer 3 yields 8.
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
btTransform Translation(Vec3 p) {
    return btTransform(btQuaternion::getIdentity(), Bt(p));
}

// Serials start at 1, so 0 can mean that none was given yet. Colliders and bodies share the
// counter, and a component keeps its serial through being disabled and enabled, which keeps the
// order of the maps stable.
uint64_t NextSerial() {
    static uint64_t next = 0;
    return ++next;
}

// The point of segment ab nearest to p.
Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    Vec3 ab = b - a;
    float len2 = ab.SqrLength();
    float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// The point of a ball around c nearest to p.
Vec3 ClosestOnBall(Vec3 c, float r, Vec3 p) {
    Vec3 d = p - c;
    float len = d.Length();
    return len <= r ? p : c + d * (r / len);
}

bool IsInHierarchyOf(const GameObject& o, const GameObject& root) {
    for (const Transform* t = &o.transform; t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

}  // namespace

namespace detail {

enum class ShapeKind { Box, Sphere, Capsule, Character };

// What a collider's shape is built from; any change rebuilds the shape.
struct ShapeParams {
    Vec3 dims;  // box: size; sphere: radius in x; capsule and character: radius, height
    Vec3 center;
    Vec3 scale;
    bool trigger = false;
    bool operator==(const ShapeParams&) const = default;
};

struct BodyState;

// World-side record of a registered collider, owned by colliders_ and reached through
// Collider::state_ and the shape's user pointer. Once placed it takes one of two forms: with
// `object` set it stands on its own, and with `object` null it is a solid child of `body`.
// Reconcile and RemoveCollider tell the forms apart by that pointer.
struct ColliderState {
    Collider* collider = nullptr;
    uint64_t serial = 0;
    ShapeKind kind = ShapeKind::Box;
    ShapeParams params;
    std::unique_ptr<btConvexShape> shape;
    bool placed = false;
    // The Rigidbody it moves with: a solid collider is a child of the body's compound at
    // `local` (in the object frame of the body); a trigger only follows it.
    BodyState* body = nullptr;
    btTransform local = btTransform::getIdentity();
    // Every collider but a body's solid ones has a collision object of its own (a kinematic
    // body for a character), placed from the object pose last seen.
    std::unique_ptr<btCollisionObject> object;
    Vec3 seenPosition;
    Quat seenRotation;

    bool isTrigger() const { return params.trigger; }
    bool isCharacter() const { return kind == ShapeKind::Character; }
};

// World-side record of a Rigidbody, owned by bodies_. Bullet places a body by its centre of mass
// while the Transform holds the object's origin, so poses are multiplied by `principal` on the way
// in and by its inverse on the way out. With the object at (0,1,0), unrotated, and a principal
// offset of (0,0.5,0), the Bullet body sits at (0,1.5,0).
struct BodyState {
    Rigidbody* rb = nullptr;
    uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    btCompoundShape compound;
    btEmptyShape empty;  // the shape of a body without solid colliders
    btTransform principal = btTransform::getIdentity();  // centre of mass in the object frame
    btVector3 unitInertia{0.1f, 0.1f, 0.1f};             // inertia of a mass of 1
    std::vector<ColliderState*> children;                // solid colliders, creation order
    std::vector<ColliderState*> triggers;                // triggers that follow it
    bool inWorld = false;
    // Parameters in effect; a negative mass means none applied yet.
    float mass = -1;
    bool kinematic = false;
    bool gravity = true;
    float drag = -1;
    // The object pose last written (dynamic) or read (kinematic).
    Vec3 seenPosition;
    Quat seenRotation;
};

}  // namespace detail

using detail::BodyState;
using detail::ColliderState;
using detail::ShapeKind;
using detail::ShapeParams;

namespace {

// Measures the built shape, with scale and minimum size already applied; RebuildBody shares out
// the mass by it. Box half extents of (1, 0.5, 0.5) give 8 * 0.25 = 2.
float Volume(const ColliderState& cs) {
    const btCollisionShape* s = cs.shape.get();
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return 8 * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(s)->getRadius();
            return 4.0f / 3.0f * kPi * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            float r = c->getRadius(), h = 2 * c->getHalfHeight();
            return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
        }
        default:
            return 0;
    }
}

// The collider a contact, ray or sweep result names: a child of a compound by its index, else
// the object's own shape.
ColliderState* Resolve(const btCollisionObject* o, int childIndex) {
    const btCollisionShape* s = o->getCollisionShape();
    if (s->isCompound()) {
        auto* c = static_cast<const btCompoundShape*>(s);
        if (childIndex < 0 || childIndex >= c->getNumChildShapes()) return nullptr;
        return static_cast<ColliderState*>(c->getChildShape(childIndex)->getUserPointer());
    }
    return static_cast<ColliderState*>(s->getUserPointer());
}

// The collider of a collision object that has one shape of its own; null for bodies.
ColliderState* OwnShapeState(const btBroadphaseProxy* proxy) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* s = o->getCollisionShape();
    // A body with a single collider uses that collider's own shape and so gives its state here; a
    // body without colliders has the empty shape, whose user pointer is null.
    return s->isCompound() ? nullptr : static_cast<ColliderState*>(s->getUserPointer());
}

// True for bodies built as a compound, which RebuildBody does for two or more solid colliders; a
// body with one collider is handled through OwnShapeState.
bool IsBody(const btBroadphaseProxy* proxy) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getCollisionShape()->isCompound();
}

// Everything touching a collision object, with a filter on the collider found. When the object
// is a ball (`ballRadius` >= 0), a collider whose bounds lie inside it touches it for certain
// and needs no closer test.
template <class Accept>
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    TouchCallback(const btCollisionObject* self, Accept accept) : self(self), accept(accept) {}
    const btCollisionObject* self;
    Accept accept;
    btVector3 ballCentre{0, 0, 0};
    btScalar ballRadius = -1;
    mutable std::vector<ColliderState*> hits;  // may repeat

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_clientObject == self) return false;
        if (IsBody(proxy)) return true;  // its children are filtered one by one
        ColliderState* cs = OwnShapeState(proxy);
        if (!cs || !accept(*cs)) return false;
        if (ballRadius >= 0) {
            // Per axis the larger distance from the ball's centre to either bound, which gives the
            // farthest corner of the box. For a ball of radius 2 at the origin and bounds from
            // (0.5,0.5,0.5) to (1,1,1), the corner (1,1,1) has a squared length of 3, at most 4,
            // so the collider counts as touched.
            btVector3 far = (proxy->m_aabbMin - ballCentre).absolute();
            far.setMax((proxy->m_aabbMax - ballCentre).absolute());
            if (far.length2() <= ballRadius * ballRadius) {
                hits.push_back(cs);
                return false;
            }
        }
        return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > kTouch) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        // For a compound the wrapper carries the child shape that was touched.
        auto* cs = static_cast<ColliderState*>(other->getCollisionShape()->getUserPointer());
        if (cs && accept(*cs)) hits.push_back(cs);
        return 0;
    }
};

// A collider may appear once per contact point; after the sort its entries are adjacent and unique
// drops the repeats. Sorting by serial also makes the order of results independent of memory
// addresses.
std::vector<ColliderState*> SortedUnique(std::vector<ColliderState*> v) {
    std::sort(v.begin(), v.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->serial < b->serial; });
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Keeps the nearest accepted solid collider. Returning the old m_closestHitFraction for a rejected
// hit leaves the search range as it was, so a trigger or an ignored object does not hide what lies
// behind it.
struct RayCallback : btCollisionWorld::RayResultCallback {
    explicit RayCallback(uint32_t mask, const GameObject* ignored = nullptr)
        : mask(mask), ignored(ignored) {}
    uint32_t mask;
    const GameObject* ignored;  // with its children
    ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};

    bool Accept(const ColliderState& cs) const {
        return !cs.isTrigger() && (mask & LayerBit(cs.collider->gameObject().layer)) &&
               !(ignored && IsInHierarchyOf(cs.collider->gameObject(), *ignored));
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (IsBody(proxy)) return true;
        ColliderState* cs = OwnShapeState(proxy);
        return cs && Accept(*cs);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Bullet reports the index of a compound's child in m_triangleIndex; a plain convex shape
        // comes without shape info.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* cs = Resolve(r.m_collisionObject, child);
        if (!cs || !Accept(*cs)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = cs;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// The collision objects whose bounds a ray crosses, with the fraction of the ray at which it
// enters them. Bullet's ray traversal does not stop at the nearest hit, so the exact tests run
// afterwards, nearest bounds first, and stop when the next bounds begin beyond the hit.
struct RayCandidates : btCollisionWorld::RayResultCallback {
    RayCandidates(btVector3 from, btVector3 to, const RayCallback& filter)
        : from(from), to(to), filter(filter) {}
    btVector3 from, to;
    const RayCallback& filter;
    mutable std::vector<std::pair<btScalar, btCollisionObject*>> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!filter.needsCollision(proxy)) return false;
        // btRayAabb takes the largest fraction allowed and overwrites it with the fraction of
        // entry, which is 0 when the ray starts inside the bounds.
        btScalar enter = 1;
        btVector3 normal;
        if (btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, enter, normal))
            found.emplace_back(enter, static_cast<btCollisionObject*>(proxy->m_clientObject));
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
};

// The first solid collider a moving character capsule meets, ignoring surfaces it moves away
// from or along and colliders of its own hierarchy.
// What a character capsule collides with: solid colliders outside its own hierarchy.
struct CapsuleFilter {
    const btCollisionObject* self;
    const GameObject* owner;
    bool Blocks(const ColliderState& cs) const {
        return !cs.isTrigger() && !IsInHierarchyOf(cs.collider->gameObject(), *owner);
    }
    bool Wants(btBroadphaseProxy* proxy) const {
        if (proxy->m_clientObject == self) return false;
        if (IsBody(proxy)) return true;
        ColliderState* cs = OwnShapeState(proxy);
        return cs && Blocks(*cs);
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback, CapsuleFilter {
    SweepCallback(const btCollisionObject* self, const GameObject* owner, btVector3 dir)
        : CapsuleFilter{self, owner}, dir(dir) {}
    btVector3 dir;
    bool hit = false;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return Wants(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* cs = Resolve(r.m_hitCollisionObject, child);
        if (!cs || !Blocks(*cs)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // `dir` has unit length, so for a unit normal this is a cosine, and a surface must face
        // the motion by at least 0.001. A capsule moving level over the floor it stands on has a
        // cosine of 0 and is not stopped by that floor.
        if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        point = r.m_hitPointLocal;  // in world space for sweeps
        hit = true;
        return r.m_hitFraction;
    }
};

// The deepest penetration of a character capsule into solid colliders.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback, CapsuleFilter {
    PenetrationCallback(const btCollisionObject* self, const GameObject* owner)
        : CapsuleFilter{self, owner} {}
    // Starts at 0, and overlap has a negative distance, so contacts that merely touch or lie apart
    // never set a push.
    float deepest = 0;
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return Wants(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = selfFirst ? w1 : w0;
        auto* cs = static_cast<ColliderState*>(other->getCollisionShape()->getUserPointer());
        if (!cs || !Blocks(*cs)) return 0;
        float d = cp.getDistance();
        if (d < deepest) {
            deepest = d;
            // The normal points from the second object towards the first.
            push = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
};

}  // namespace

// ---- the world ----

class PhysicsWorld final : public PhysicsBackend {
public:
    static PhysicsWorld& Get() {
        // Never destroyed: components may outlive static destruction order at exit.
        static PhysicsWorld* w = new PhysicsWorld();
        return *w;
    }

    bool HasBodies() const override { return !colliders_.empty() || !bodies_.empty(); }
    void Simulate(float dt) override;

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool withEvents = true);
    void AddRigidbody(Rigidbody& rb);
    void RemoveRigidbody(Rigidbody& rb);

    // Brings the Bullet world up to date before a query or a direct change of a body.
    void Prepare();
    void FullSync();

    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t mask);
    std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, uint32_t mask,
                                         bool ignoreTriggers);
    void Move(CharacterBody& ch, Vec3 displacement);

    // Rigidbody operations.
    BodyState* Ready(Rigidbody& rb);
    void ApplyParams(BodyState& bs, bool force);
    void AddForce(BodyState& bs, Vec3 f, ForceMode mode);
    float DistanceToBody(const BodyState& bs, Vec3 p) const;

private:
    PhysicsWorld();

    using Key = std::pair<uint64_t, uint64_t>;
    struct TriggerPair {
        Ref<Collider> a, b;  // a is a trigger
    };
    using Hook = void (Component::*)(Collider&);

    // An empty world starts over: the next query reads every pose.
    void ForgetSyncIfEmpty() {
        if (colliders_.empty() && bodies_.empty()) syncedFrame_ = -1;
    }
    // Orders the two serials, so a pair has the same key whichever side found it: (7,3) and (3,7)
    // both become (3,7).
    static Key KeyOf(uint64_t a, uint64_t b) { return a < b ? Key{a, b} : Key{b, a}; }
    ColliderState* Find(uint64_t serial) const {
        auto it = colliders_.find(serial);
        return it == colliders_.end() ? nullptr : it->second.get();
    }

    ShapeParams ParamsOf(const ColliderState& cs) const;
    static std::unique_ptr<btConvexShape> BuildShape(ShapeKind kind, const ShapeParams& p);
    static btTransform OwnPose(const ColliderState& cs, Vec3 position, Quat rotation);
    btTransform LocalInBody(const ColliderState& cs, const BodyState& bs) const;
    BodyState* BodyFor(const ColliderState& cs) const;

    void Reconcile(ColliderState& cs);
    void Place(ColliderState& cs, BodyState* body);
    void Unplace(ColliderState& cs);
    void UpdateOwnPose(ColliderState& cs);
    void PlacePending();
    void RebuildDirtyBodies();
    void RebuildBody(BodyState& bs);
    void SyncBodyPose(BodyState& bs);
    void WriteBack();

    void DetectTriggers();
    void DetectCollisions();
    static void DeliverTo(GameObject& o, Hook hook, Collider& other);
    static void DeliverPair(const TriggerPair& p, Hook hook);

    Vec3 Depenetrate(ColliderState& cs, Vec3 pos);
    struct SweepResult {
        bool hit = false;
        float fraction = 1;
        Vec3 normal;
        Vec3 point;
    };
    SweepResult Sweep(ColliderState& cs, Vec3 from, Vec3 to);
    bool SurfaceBelowIsFloor(ColliderState& cs, Vec3 centre, Vec3 point, float cosSlope);
    enum class Phase { Horizontal, Up, Down };
    Vec3 Slide(ColliderState& cs, Vec3 pos, Vec3 move, float cosSlope, Phase phase, bool& grounded);
    Vec3 Walk(ColliderState& cs, Vec3 pos, Vec3 displacement, float stepOffset, float cosSlope,
              float snap, bool& grounded);

    // Declared in the order of use: the dispatcher takes the configuration and the world takes all
    // four, so what is pointed to must be constructed earlier and destroyed later than what points
    // to it.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};

    std::map<uint64_t, std::unique_ptr<ColliderState>> colliders_;  // by creation
    std::map<uint64_t, ColliderState*> triggers_;                   // the placed triggers
    std::map<uint64_t, std::unique_ptr<BodyState>> bodies_;         // by creation
    std::unordered_map<const GameObject*, BodyState*> bodyByObject_;
    // Serials rather than pointers: a collider may be removed while it waits, and Find then skips
    // it. An entry may repeat, which only costs a second Reconcile.
    std::vector<uint64_t> pending_;   // colliders whose place must be (re)decided
    std::set<uint64_t> dirtyBodies_;  // bodies whose compound must be rebuilt
    // Frame of the last full pass. Prepare repeats the pass only when the frame differs, so after
    // moving a Transform later in the same frame, game code needs SyncTransforms to force a new
    // one.
    long long syncedFrame_ = -1;
    std::map<Key, TriggerPair> triggerPairs_;
    std::set<Key> contactPairs_;
};

namespace {
[[maybe_unused]] const bool g_physicsInstalled =
    (World::Get().SetPhysics(&PhysicsWorld::Get()), true);
}  // namespace

PhysicsWorld::PhysicsWorld() {
    world_.setGravity(Bt(Physics::gravity()));
    // Static colliders are kept up to date by hand when game code moves them.
    world_.setForceUpdateAllAabbs(false);
}

// ---- registration ----

void PhysicsWorld::AddCollider(Collider& c) {
    // Nothing enters the Bullet world here. The state is only queued, and its shape and body are
    // decided from the component as it is when the next Prepare or FullSync places it.
    if (c.state_) return;
    if (!c.serial_) c.serial_ = NextSerial();
    auto cs = std::make_unique<ColliderState>();
    cs->collider = &c;
    cs->serial = c.serial_;
    if (dynamic_cast<CharacterBody*>(&c))
        cs->kind = ShapeKind::Character;
    else if (dynamic_cast<SphereCollider*>(&c))
        cs->kind = ShapeKind::Sphere;
    else if (dynamic_cast<CapsuleCollider*>(&c))
        cs->kind = ShapeKind::Capsule;
    else if (dynamic_cast<BoxCollider*>(&c))
        cs->kind = ShapeKind::Box;
    else
        return;  // a collider class without a shape of its own
    c.state_ = cs.get();
    pending_.push_back(cs->serial);
    colliders_[cs->serial] = std::move(cs);
}

// Takes the collider out of the Bullet world, its body and the pair tables, and only then sends
// the exits, so handlers meet consistent tables and may remove further colliders. `c.state_` is
// cleared before that, which makes a nested call for the same collider return at once. Remembered
// contacts are dropped without an event, so a collider that comes back while touching gets a new
// enter.
void PhysicsWorld::RemoveCollider(Collider& c, bool withEvents) {
    ColliderState* cs = c.state_;
    if (!cs) return;
    const uint64_t serial = cs->serial;
    // Read before Unplace, which clears `placed` and `body`. A null `object` marks a solid child,
    // whose body is rebuilt at once because its mass distribution changed.
    BodyState* body = cs->placed && !cs->object ? cs->body : nullptr;
    Unplace(*cs);
    if (body) RebuildBody(*body);
    c.state_ = nullptr;
    std::vector<TriggerPair> ended;
    for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
        if (it->first.first == serial || it->first.second == serial) {
            ended.push_back(it->second);
            it = triggerPairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = contactPairs_.begin(); it != contactPairs_.end();)
        it = it->first == serial || it->second == serial ? contactPairs_.erase(it) : std::next(it);
    colliders_.erase(serial);
    ForgetSyncIfEmpty();
    // The collider itself is still alive here, inside its own Disabled hook.
    if (withEvents)
        for (auto& p : ended)
            DeliverPair(p, &Component::TriggerExit);
}

// Creates the Bullet body with a placeholder mass and the empty shape and queues it; RebuildBody
// later gives it shape, mass and pose and adds it to the world. A second Rigidbody on the same
// object keeps a null state, so Ready finds nothing to act on.
void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
    if (rb.state_) return;
    if (!rb.serial_) rb.serial_ = NextSerial();
    GameObject& o = rb.gameObject();
    if (bodyByObject_.count(&o)) {
        Log::Warning("object '" + o.name + "' has a second Rigidbody; only the first is used");
        return;
    }
    auto bs = std::make_unique<BodyState>();
    bs->rb = &rb;
    bs->serial = rb.serial_;
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &bs->empty, bs->unitInertia);
    bs->body = std::make_unique<btRigidBody>(info);
    // Gravity is set per body in ApplyParams; without the flag addRigidBody would overwrite it
    // with the world's.
    bs->body->setFlags(bs->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.state_ = bs.get();
    bodyByObject_[&o] = bs.get();
    dirtyBodies_.insert(bs->serial);
    // The colliders below it now move with it.
    for (Collider* c : o.GetComponentsInChildren<Collider>())
        if (c->state_) pending_.push_back(c->serial_);
    bodies_[bs->serial] = std::move(bs);
}

// Gives the body's colliders back to the queue: the next placement makes them static, or hands
// them to a Rigidbody further up. Solid ones count as unplaced from here on, while triggers keep
// their collision object and only lose the body.
void PhysicsWorld::RemoveRigidbody(Rigidbody& rb) {
    BodyState* bs = rb.state_;
    if (!bs) return;
    bs->body->setCollisionShape(&bs->empty);
    for (ColliderState* cs : bs->children) {
        bs->compound.removeChildShape(cs->shape.get());
        cs->placed = false;
        cs->body = nullptr;
        pending_.push_back(cs->serial);
    }
    for (ColliderState* cs : bs->triggers) {
        cs->body = nullptr;
        pending_.push_back(cs->serial);
    }
    if (bs->inWorld) world_.removeRigidBody(bs->body.get());
    const uint64_t serial = bs->serial;
    bodyByObject_.erase(&rb.gameObject());
    dirtyBodies_.erase(serial);
    rb.state_ = nullptr;
    bodies_.erase(serial);
    ForgetSyncIfEmpty();
}

// ---- shapes and placement ----

ShapeParams PhysicsWorld::ParamsOf(const ColliderState& cs) const {
    const Collider& c = *cs.collider;
    ShapeParams p;
    p.center = c.center;
    p.scale = c.transform().lossyScale();
    p.trigger = c.isTrigger;
    switch (cs.kind) {
        case ShapeKind::Box:
            p.dims = static_cast<const BoxCollider&>(c).size;
            break;
        case ShapeKind::Sphere:
            p.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0};
            break;
        case ShapeKind::Capsule: {
            auto& k = static_cast<const CapsuleCollider&>(c);
            p.dims = {k.radius, k.height, 0};
            break;
        }
        case ShapeKind::Character: {
            auto& k = static_cast<const CharacterBody&>(c);
            p.dims = {k.radius, k.height, 0};
            p.trigger = false;
            break;
        }
    }
    return p;
}

// Works from absolute scale and size, so mirrored objects get ordinary shapes, and raises box
// sides and radii to kMinSize. A box of size (1,2,1) at scale (2,1,1) gets half extents (1,1,0.5);
// a ball takes the largest axis of the scale, since it cannot be stretched.
std::unique_ptr<btConvexShape> PhysicsWorld::BuildShape(ShapeKind kind, const ShapeParams& p) {
    Vec3 s = Abs(p.scale);
    switch (kind) {
        case ShapeKind::Box: {
            Vec3 h = Scale(Abs(p.dims), s) * 0.5f;
            return std::make_unique<btBoxShape>(btVector3(
                std::max(h.x, kMinSize), std::max(h.y, kMinSize), std::max(h.z, kMinSize)));
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(std::fabs(p.dims.x) * MaxOf(s.x, s.y, s.z), kMinSize));
        case ShapeKind::Capsule:
        case ShapeKind::Character: {
            float r = std::max(std::fabs(p.dims.x) * std::max(s.x, s.z), kMinSize);
            float h = std::fabs(p.dims.y) * s.y;
            // Bullet's capsule height is the cylinder between the ball centres, while the
            // component's includes the caps: radius 0.5 and height 2 give 1. A height below the
            // diameter gives 0, which leaves a ball.
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        }
    }
    return nullptr;
}

btTransform PhysicsWorld::OwnPose(const ColliderState& cs, Vec3 position, Quat rotation) {
    Vec3 centre = position + rotation * Scale(cs.params.scale, cs.params.center);
    // A character's capsule stays upright.
    Quat r = cs.isCharacter() ? Quat::Identity() : rotation;
    return btTransform(Bt(r), Bt(centre));
}

btTransform PhysicsWorld::LocalInBody(const ColliderState& cs, const BodyState& bs) const {
    const Transform& ct = cs.collider->transform();
    btTransform offset = Translation(Scale(cs.params.scale, cs.params.center));
    if (&ct == &bs.rb->transform()) return offset;
    const Transform& bt = bs.rb->transform();
    btTransform body(Bt(bt.rotation()), Bt(bt.position()));
    btTransform own(Bt(ct.rotation()), Bt(ct.position()));
    // Neither pose holds a scale, so the result is in world units along the body's axes. Body at
    // (1,0,0), collider at (3,0,0), center (0,0.5,0) at scale 2 and no rotation give (2,1,0).
    return body.inverse() * own * offset;
}

// The nearest registered Rigidbody on the object or its parents wins, so nested bodies split the
// colliders between them.
BodyState* PhysicsWorld::BodyFor(const ColliderState& cs) const {
    if (cs.isCharacter()) return nullptr;
    for (const Transform* t = &cs.collider->transform(); t; t = t->parent()) {
        auto it = bodyByObject_.find(&t->gameObject());
        if (it != bodyByObject_.end()) return it->second;
    }
    return nullptr;
}

// Brings one collider in line with its component, Transform and hierarchy. A change of parameters,
// body or role rebuilds shape and placement; otherwise a solid child only has its offset checked,
// and a collider with its own object is moved. Calling it again with nothing changed has no
// effect.
void PhysicsWorld::Reconcile(ColliderState& cs) {
    ShapeParams p = ParamsOf(cs);
    BodyState* body = BodyFor(cs);
    bool asChild = body && !p.trigger;
    bool wasChild = cs.placed && !cs.object;
    if (!cs.placed || !(p == cs.params) || body != cs.body || asChild != wasChild) {
        // The old shape must leave the world and the body before the assignment to cs.shape
        // destroys it.
        Unplace(cs);
        cs.params = p;
        cs.shape = BuildShape(cs.kind, p);
        cs.shape->setUserPointer(&cs);
        Place(cs, body);
        return;
    }
    if (asChild) {
        btTransform local = LocalInBody(cs, *body);
        // Offsets are recomputed from world poses and carry rounding noise, so tiny differences
        // are let pass: 1e-5 in distance and roughly 0.05 degrees. An exact test could rebuild a
        // moving body again and again. The absolute value is taken because q and -q are the same
        // rotation.
        bool moved = (local.getOrigin() - cs.local.getOrigin()).length2() > 1e-10f ||
                     std::fabs(local.getRotation().dot(cs.local.getRotation())) < 1 - 1e-7f;
        if (moved) {
            cs.local = local;
            dirtyBodies_.insert(body->serial);
        }
    } else {
        UpdateOwnPose(cs);
    }
}

void PhysicsWorld::Place(ColliderState& cs, BodyState* body) {
    cs.placed = true;
    cs.body = body;
    if (body && !cs.isTrigger()) {
        cs.local = LocalInBody(cs, *body);
        auto& ch = body->children;
        ch.insert(std::upper_bound(ch.begin(), ch.end(), &cs,
                                   [](const ColliderState* a, const ColliderState* b) {
                                       return a->serial < b->serial;
                                   }),
                  &cs);
        dirtyBodies_.insert(body->serial);
        return;
    }
    if (body) body->triggers.push_back(&cs);
    if (cs.isTrigger()) triggers_[cs.serial] = &cs;
    const Transform& t = cs.collider->transform();
    cs.seenPosition = t.position();
    cs.seenRotation = t.rotation();
    btTransform pose = OwnPose(cs, cs.seenPosition, cs.seenRotation);
    if (cs.isCharacter()) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, cs.shape.get());
        info.m_startWorldTransform = pose;
        auto b = std::make_unique<btRigidBody>(info);
        // Mass 0 with the kinematic flag: the solver does not move the character, yet dynamic
        // bodies collide with it. The flag must be set before addRigidBody, which picks the
        // collision group from it.
        b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Keeps the body active, since with this world's settings a step updates the bounds of
        // active objects only.
        b->setActivationState(DISABLE_DEACTIVATION);
        world_.addRigidBody(b.get());
        cs.object = std::move(b);
        return;
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(cs.shape.get());
    o->setWorldTransform(pose);
    // Static and trigger objects are never simulated; their bounds are updated by hand.
    o->setActivationState(ISLAND_SLEEPING);
    if (cs.isTrigger()) {
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // The zero mask is what rules out broadphase pairs. DetectTriggers still finds contacts,
        // as contactTest looks through the bounds tree and asks the callback instead of the masks.
        world_.addCollisionObject(o.get(), btBroadphaseProxy::SensorTrigger, 0);
    } else {
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world_.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    cs.object = std::move(o);
}

void PhysicsWorld::Unplace(ColliderState& cs) {
    if (!cs.placed) return;
    if (cs.object) {
        // Also right for a character: a dynamics world recognises a rigid body passed here and
        // removes it as one.
        world_.removeCollisionObject(cs.object.get());
        cs.object.reset();
        triggers_.erase(cs.serial);
        if (cs.body) {
            auto& tr = cs.body->triggers;
            tr.erase(std::remove(tr.begin(), tr.end(), &cs), tr.end());
        }
    } else if (cs.body) {
        BodyState& bs = *cs.body;
        auto& ch = bs.children;
        ch.erase(std::remove(ch.begin(), ch.end(), &cs), ch.end());
        // The body must not keep the shape that is about to be replaced.
        bs.compound.removeChildShape(cs.shape.get());
        // True when this was the body's single collider. Cached pairs hold contact algorithms made
        // for the old shape, so they are discarded together with it.
        if (bs.body->getCollisionShape() == cs.shape.get()) {
            bs.body->setCollisionShape(&bs.empty);
            if (bs.inWorld)
                broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(
                    bs.body->getBroadphaseHandle(), &dispatcher_);
        }
        dirtyBodies_.insert(bs.serial);
    }
    cs.body = nullptr;
    cs.placed = false;
}

// The collider must have an object of its own. A step leaves the bounds of sleeping objects alone,
// so updateSingleAabb is needed for queries to find the collider at its new place.
void PhysicsWorld::UpdateOwnPose(ColliderState& cs) {
    const Transform& t = cs.collider->transform();
    Vec3 p = t.position();
    Quat r = t.rotation();
    if (p == cs.seenPosition && r == cs.seenRotation) return;
    cs.seenPosition = p;
    cs.seenRotation = r;
    cs.object->setWorldTransform(OwnPose(cs, p, r));
    world_.updateSingleAabb(cs.object.get());
}

void PhysicsWorld::PlacePending() {
    std::vector<uint64_t> list;
    list.swap(pending_);
    for (uint64_t serial : list)
        if (ColliderState* cs = Find(serial)) Reconcile(*cs);
    RebuildDirtyBodies();
    // A tree grown by many single inserts (a scene load) is slow to search until the steps
    // have rebalanced it; rebuild it at once.
    if (list.size() >= kRebalanceBatch) broadphase_.optimize();
}

void PhysicsWorld::RebuildDirtyBodies() {
    while (!dirtyBodies_.empty()) {
        uint64_t serial = *dirtyBodies_.begin();
        dirtyBodies_.erase(dirtyBodies_.begin());
        auto it = bodies_.find(serial);
        if (it != bodies_.end()) RebuildBody(*it->second);
    }
}

// Derives what follows from a body's set of solid colliders: centre of mass, inertia, collision
// shape, sweep size, pose and world membership. Three cases differ in the shape used: the empty
// one, the collider's own, or the compound. It must run again whenever a child is added, removed
// or shifted.
void PhysicsWorld::RebuildBody(BodyState& bs) {
    dirtyBodies_.erase(bs.serial);
    btCompoundShape& comp = bs.compound;
    while (comp.getNumChildShapes() > 0)
        comp.removeChildShapeByIndex(comp.getNumChildShapes() - 1);
    btRigidBody& b = *bs.body;
    btCollisionShape* shape;
    if (bs.children.empty()) {
        bs.principal.setIdentity();
        bs.unitInertia = btVector3(0.1f, 0.1f, 0.1f);  // a ball of 1 kg and 0.5 m
        shape = &bs.empty;
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else if (bs.children.size() == 1) {
        // One collider: its own shape, so that Bullet's motion clamping (convex shapes only)
        // keeps a fast body from passing through thin walls.
        ColliderState* cs = bs.children.front();
        // The shape is symmetric about its own origin, so that origin is the centre of mass and
        // the body's frame is put there.
        bs.principal = cs->local;
        cs->shape->calculateLocalInertia(1, bs.unitInertia);
        shape = cs->shape.get();
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
        // Mass spread by volume gives the centre of mass and the inertia.
        std::vector<btScalar> masses;
        float total = 0;
        for (ColliderState* cs : bs.children)
            total += Volume(*cs);
        btCompoundShape tmp(false);
        for (ColliderState* cs : bs.children) {
            tmp.addChildShape(cs->local, cs->shape.get());
            // Shares add up to 1, so the inertia comes out for unit mass: volumes 1 and 3 give
            // 0.25 and 0.75. Equal shares stand in when the total volume is 0.
            masses.push_back(total > 0 ? Volume(*cs) / total
                                       : 1.0f / static_cast<float>(bs.children.size()));
        }
        tmp.calculatePrincipalAxisTransform(masses.data(), bs.principal, bs.unitInertia);
        btTransform toBody = bs.principal.inverse();
        for (ColliderState* cs : bs.children)
            comp.addChildShape(toBody * cs->local, cs->shape.get());
        shape = &comp;
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    b.setCollisionShape(shape);
    // A fast body sweeps a ball a little smaller than its thinnest side along its motion.
    if (!bs.children.empty()) {
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 half = (mx - mn) * 0.5f;
        float thin = std::max(half[half.minAxis()], kMinSize);
        // `thin` is a half extent. For a unit cube it is 0.5, so sweeping starts when a step moves
        // the body by more than 0.25, with a ball of radius 0.4.
        b.setCcdMotionThreshold(thin * 0.5f);
        b.setCcdSweptSphereRadius(thin * 0.8f);
    } else {
        b.setCcdMotionThreshold(0);
    }
    const Transform& t = bs.rb->transform();
    bs.seenPosition = t.position();
    bs.seenRotation = t.rotation();
    btTransform pose = btTransform(Bt(bs.seenRotation), Bt(bs.seenPosition)) * bs.principal;
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    if (!bs.inWorld) {
        // Mass and kinematic flag must be in effect before addRigidBody, which sorts the body into
        // the static or dynamic group by them.
        ApplyParams(bs, true);
        world_.addRigidBody(&b);
        bs.inWorld = true;
        ApplyParams(bs, true);
    } else {
        ApplyParams(bs, true);
        world_.updateSingleAabb(&b);
        broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(b.getBroadphaseHandle(),
                                                                   &dispatcher_);
    }
    if (!bs.kinematic) b.activate(true);
}

// Carries the Rigidbody's fields over to Bullet and remembers in `bs` what was applied, so without
// `force` an unchanged body is neither touched nor woken. Mass comes first: a change there forces
// gravity and damping to be set again, as the gravity to apply depends on whether the body is
// kinematic.
void PhysicsWorld::ApplyParams(BodyState& bs, bool force) {
    Rigidbody& rb = *bs.rb;
    btRigidBody& b = *bs.body;
    const bool kinematic = rb.isKinematic;
    const float mass = std::max(rb.mass, kMinMass);
    const float drag = std::max(rb.drag, 0.0f);
    const bool kinematicChanged = kinematic != bs.kinematic || bs.mass < 0;
    if (force || kinematicChanged || mass != bs.mass) {
        // The broadphase group depends on the body kind, so a change re-adds the body.
        bool readd = bs.inWorld && kinematicChanged;
        if (readd) world_.removeRigidBody(&b);
        if (kinematic) {
            b.setMassProps(0, btVector3(0, 0, 0));
            b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            b.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setMassProps(mass, bs.unitInertia * mass);
            // setActivationState, and with it activate, leaves DISABLE_DEACTIVATION in place, so a
            // body that was kinematic needs the forced change before it can sleep again.
            if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
            b.activate(true);
        }
        b.updateInertiaTensor();
        if (readd) world_.addRigidBody(&b);
        bs.kinematic = kinematic;
        bs.mass = mass;
        force = true;
    }
    if (force || rb.useGravity != bs.gravity) {
        b.setGravity(rb.useGravity && !kinematic ? Bt(Physics::gravity()) : btVector3(0, 0, 0));
        bs.gravity = rb.useGravity;
        if (!kinematic) b.activate(true);
    }
    if (force || drag != bs.drag) {
        // Bullet scales velocity by (1 - damping) to the power of dt, so this form gives exp(-drag
        // * dt) whatever the step length. Drag 1 leaves about 37 percent of the speed after one
        // second.
        b.setDamping(1 - std::exp(-drag), 1 - std::exp(-kAngularDrag));
        bs.drag = drag;
    }
}

// The exact comparison works because RebuildBody and WriteBack store the pose as read from the
// Transform; a difference thus means that something else moved the object.
void PhysicsWorld::SyncBodyPose(BodyState& bs) {
    const Transform& t = bs.rb->transform();
    Vec3 p = t.position();
    Quat r = t.rotation();
    if (p == bs.seenPosition && r == bs.seenRotation) return;
    // A kinematic body follows its Transform; a dynamic one was moved by game code: teleport.
    bs.seenPosition = p;
    bs.seenRotation = r;
    btRigidBody& b = *bs.body;
    btTransform pose = btTransform(Bt(r), Bt(p)) * bs.principal;
    b.setWorldTransform(pose);
    // The interpolation pose stays behind for a kinematic body, since Bullet derives its velocity
    // from the difference between the two poses. For a teleported dynamic body both are set, so
    // the jump is not taken for motion.
    if (!bs.kinematic) {
        b.setInterpolationWorldTransform(pose);
        b.activate(true);
    }
    world_.updateSingleAabb(&b);
}

void PhysicsWorld::Prepare() {
    if (!pending_.empty()) PlacePending();
    if (!dirtyBodies_.empty()) RebuildDirtyBodies();
    if (syncedFrame_ != Time::frameCount()) FullSync();
}

// The order matters: placement settles which colliders belong to which body, rebuilding then fixes
// centre of mass and pose, and after that ApplyParams and SyncBodyPose work on bodies in the
// world. ApplyParams here also picks up fields such as drag or useGravity that were set directly
// on the component.
void PhysicsWorld::FullSync() {
    PlacePending();
    for (auto& [serial, cs] : colliders_)
        Reconcile(*cs);
    RebuildDirtyBodies();
    for (auto& [serial, bs] : bodies_) {
        if (!bs->inWorld) continue;
        ApplyParams(*bs, false);
        SyncBodyPose(*bs);
    }
    syncedFrame_ = Time::frameCount();
}

void PhysicsWorld::WriteBack() {
    for (auto& [serial, bs] : bodies_) {
        if (!bs->inWorld || bs->kinematic) continue;
        btTransform t = bs->body->getWorldTransform() * bs->principal.inverse();
        Transform& tr = bs->rb->transform();
        tr.SetPosition(V(t.getOrigin()));
        tr.SetRotation(Q(t.getRotation()));
        // Read back from the Transform instead of taken from `t`: should the Transform round what
        // it stores, SyncBodyPose would otherwise see a move that never happened.
        bs->seenPosition = tr.position();
        bs->seenRotation = tr.rotation();
    }
    // Triggers riding on bodies follow them.
    for (auto& [serial, bs] : bodies_)
        for (ColliderState* cs : bs->triggers)
            UpdateOwnPose(*cs);
}

// ---- the step and its events ----

void PhysicsWorld::Simulate(float dt) {
    FullSync();
    // With 0 substeps allowed Bullet takes one step of exactly dt and does not interpolate.
    world_.stepSimulation(dt, 0);
    WriteBack();
    syncedFrame_ = Time::frameCount();
    // Events come after the write-back, so handlers read Transforms that already hold the result
    // of the step.
    DetectTriggers();
    DetectCollisions();
}

// Calls the hook on the components of `o` that are active and enabled. The loop goes by index and
// asks for the size anew because a hook may add or remove components, and it stops as soon as
// either side is gone, since `other` is passed by reference.
void PhysicsWorld::DeliverTo(GameObject& o, Hook hook, Collider& other) {
    if (o.isBeingDestroyed()) return;
    Ref<GameObject> alive(&o);
    Ref<Collider> otherAlive(&other);
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        (c->*hook)(other);
        if (!alive || !otherAlive) return;
    }
}

void PhysicsWorld::DeliverPair(const TriggerPair& p, Hook hook) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b) return;
    Ref<Collider> aAlive(a);
    DeliverTo(a->gameObject(), hook, *b);
    if (!aAlive || !p.b) return;
    DeliverTo(b->gameObject(), hook, *a);
}

void PhysicsWorld::DetectTriggers() {
    std::map<Key, std::pair<uint64_t, uint64_t>> found;  // the trigger first
    for (auto& [serial, t] : triggers_) {
        // Leaves out the trigger itself and colliders of the same body, and wants a body or a
        // character on at least one side. A static trigger thus reports a crate with a Rigidbody
        // but not the static wall beside it.
        auto eligible = [t](const ColliderState& o) {
            if (&o == t || (t->body && t->body == o.body)) return false;
            return t->body || o.body || o.isCharacter();
        };
        TouchCallback<decltype(eligible)> cb(t->object.get(), eligible);
        world_.contactTest(t->object.get(), cb);
        // When two triggers overlap each finds the other, but the shared key lets emplace keep one
        // entry, with the trigger of lower serial first.
        for (ColliderState* o : SortedUnique(std::move(cb.hits)))
            found.emplace(KeyOf(t->serial, o->serial), std::pair{t->serial, o->serial});
    }
    std::vector<TriggerPair> ended;
    for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
        if (!found.count(it->first)) {
            // Pairs leave the table before their exits are sent, so a handler that removes one of
            // the colliders cannot cause a second exit.
            ended.push_back(it->second);
            it = triggerPairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : ended)
        DeliverPair(p, &Component::TriggerExit);
    // Handlers may remove colliders: everything is looked up again by serial.
    for (auto& [key, serials] : found) {
        ColliderState* a = Find(serials.first);
        ColliderState* b = Find(serials.second);
        if (!a || !b) continue;
        auto it = triggerPairs_.find(key);
        if (it == triggerPairs_.end()) {
            TriggerPair p{a->collider, b->collider};
            // Inserted before the enter hooks run, so that RemoveCollider finds the pair and sends
            // its exit if a hook removes a side. The lookup is repeated afterwards because the
            // entry may be gone.
            triggerPairs_.emplace(key, p);
            DeliverPair(p, &Component::TriggerEnter);
            it = triggerPairs_.find(key);
            if (it == triggerPairs_.end()) continue;  // ended inside its enter handlers
        }
        TriggerPair p = it->second;
        DeliverPair(p, &Component::TriggerStay);
    }
}

// Works from the contacts left by the step rather than from new tests. A pair counts once however
// many points it has, and an enter is sent when it was not in the set of the step before; no stay
// or exit is sent for solid contacts.
void PhysicsWorld::DetectCollisions() {
    std::set<Key> now;
    for (int i = 0, n = dispatcher_.getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouch) continue;
            ColliderState* a = Resolve(m->getBody0(), pt.m_index0);
            ColliderState* b = Resolve(m->getBody1(), pt.m_index1);
            if (!a || !b || a->isTrigger() || b->isTrigger()) continue;
            now.insert(KeyOf(a->serial, b->serial));
        }
    }
    std::vector<Key> begun;
    for (const Key& k : now)
        if (!contactPairs_.count(k)) begun.push_back(k);
    contactPairs_ = std::move(now);
    for (const Key& k : begun) {
        ColliderState* a = Find(k.first);
        ColliderState* b = Find(k.second);
        if (!a || !b) continue;
        TriggerPair p{a->collider, b->collider};
        DeliverPair(p, &Component::CollisionEnter);
    }
}

// ---- queries ----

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
                                  : a.second->getWorldArrayIndex() < b.second->getWorldArrayIndex();
    });
    const btTransform fromT = Translation(origin), toT = Translation(origin + dir * length);
    for (auto& [enter, object] : found) {
        // Bounds entered beyond the best hit cannot hold a nearer one: with a hit at 0.3, an
        // object entered at 0.4 and those after it are skipped.
        if (cb.best && enter > cb.m_closestHitFraction) break;
        btCollisionWorld::rayTestSingle(fromT, toT, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb);
    }
    if (!cb.best) return false;
    hit.collider = cb.best->collider;
    // The fraction refers to the capped length: 0.25 of a length of 20 is a distance of 5.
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

// ---- rigid bodies ----

BodyState* PhysicsWorld::Ready(Rigidbody& rb) {
    if (!rb.state_) return nullptr;
    Prepare();
    BodyState* bs = rb.state_;
    if (!bs || !bs->inWorld) return nullptr;
    ApplyParams(*bs, false);
    return bs;
}

// Force and Acceleration gather until the next step and act over its length; Impulse and
// VelocityChange act at once. The modes also differ by mass: on a body of mass 2 an Impulse of 4
// adds 2 to the speed, a VelocityChange of 4 adds 4.
void PhysicsWorld::AddForce(BodyState& bs, Vec3 f, ForceMode mode) {
    if (bs.kinematic) return;
    btRigidBody& b = *bs.body;
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(Bt(f));
            break;
        case ForceMode::Acceleration:
            b.applyCentralForce(Bt(f * bs.mass));
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(Bt(f));
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + Bt(f));
            break;
    }
    b.activate(true);
}

// A point inside a collider gives 0, since ClosestPoint returns the point itself; without solid
// colliders the distance to the object's origin is used.
float PhysicsWorld::DistanceToBody(const BodyState& bs, Vec3 p) const {
    if (bs.children.empty()) return Distance(bs.rb->transform().position(), p);
    float best = std::numeric_limits<float>::infinity();
    for (const ColliderState* cs : bs.children)
        best = std::min(best, Distance(cs->collider->ClosestPoint(p), p));
    return best;
}

// ---- the character mover ----

PhysicsWorld::SweepResult PhysicsWorld::Sweep(ColliderState& cs, Vec3 from, Vec3 to) {
    SweepResult r;
    Vec3 d = to - from;
    if (d.SqrLength() < 1e-12f) return r;
    SweepCallback cb(cs.object.get(), &cs.collider->gameObject(), Bt(d.Normalized()));
    world_.convexSweepTest(cs.shape.get(), Translation(from), Translation(to), cb);
    if (!cb.hit) return r;
    r.hit = true;
    r.fraction = cb.m_closestHitFraction;
    r.normal = V(cb.normal).Normalized();
    r.point = V(cb.point);
    return r;
}

// Whether the capsule touching `point` with a steep contact normal rests on the edge of a floor:
// the contact normal of an edge leans however the capsule sits, the surface next to it does not.
bool PhysicsWorld::SurfaceBelowIsFloor(ColliderState& cs, Vec3 centre, Vec3 point, float cosSlope) {
    // The probe starts 0.002 further out from the capsule's axis than the contact and 0.02 above
    // it, then looks 0.04 down, so it tests the surface next to the edge rather than the edge
    // itself.
    Vec3 out = Vec3{point.x - centre.x, 0, point.z - centre.z}.Normalized() * 2e-3f;
    Vec3 from = point + out + Vec3::Up() * 0.02f;
    RayCallback cb(kAllLayers, &cs.collider->gameObject());
    btVector3 a = Bt(from), b = Bt(from - Vec3::Up() * 0.04f);
    world_.rayTest(a, b, cb);
    return cb.best && V(cb.normal).Normalized().y >= cosSlope;
}

// Pushes the capsule out of solid colliders, deepest contact first, in at most four rounds, since
// leaving one collider may press it into another. An overlap of 0.05 moves it by 0.06, the depth
// plus the skin. The collision object is left at a trial position, so Move has to place it again
// afterwards.
Vec3 PhysicsWorld::Depenetrate(ColliderState& cs, Vec3 pos) {
    for (int i = 0; i < 4; ++i) {
        cs.object->setWorldTransform(Translation(pos));
        PenetrationCallback cb(cs.object.get(), &cs.collider->gameObject());
        world_.contactTest(cs.object.get(), cb);
        if (cb.deepest > -kTouch) break;
        pos += V(cb.push).Normalized() * (-cb.deepest + kSkin);
    }
    return pos;
}

// Moves as far as possible and turns what is left along the surface that was hit, for at most
// kSlideIterations sweeps. The phase decides what a floor means: going down it ends the move and
// sets `grounded`, going sideways the move follows its slope. `grounded` is never cleared here;
// Walk does that.
Vec3 PhysicsWorld::Slide(ColliderState& cs, Vec3 pos, Vec3 move, float cosSlope, Phase phase,
                         bool& grounded) {
    const Vec3 original = move;
    for (int i = 0; i < kSlideIterations; ++i) {
        float len = move.Length();
        if (len < 1e-6f) break;
        Vec3 dir = move / len;
        SweepResult r = Sweep(cs, pos, pos + move);
        if (!r.hit) {
            pos += move;
            break;
        }
        // Stops a skin short of the surface: a move of 1 that hits at fraction 0.4 travels 0.39.
        // When already closer than the skin it stays put rather than backing off.
        float travel = std::max(0.0f, r.fraction * len - kSkin);
        pos += dir * travel;
        Vec3 n = r.normal;
        bool floor = n.y >= cosSlope;
        if (phase == Phase::Down && floor) {
            grounded = true;
            break;
        }
        // Walking never climbs what is too steep to stand on: it slides along it as a wall.
        if (phase == Phase::Horizontal && !floor) {
            // Flattened so that the wall gives the remaining motion no height; a purely vertical
            // normal, as from a level ceiling, leaves nothing to slide along.
            n = Vec3{n.x, 0, n.z}.Normalized();
            if (n.SqrLength() == 0) break;
        }
        Vec3 rest = move - dir * travel;
        move = rest - n * Dot(rest, n);
        if (Dot(move, original) <= 0) break;  // wedged in a corner
    }
    return pos;
}

// One try at a move. With a step offset the capsule is lifted first, moved, and set straight
// down again; that try stands only when it lands on a floor at most the step offset above
// where it stood (`grounded` false otherwise).
Vec3 PhysicsWorld::Walk(ColliderState& cs, Vec3 pos, Vec3 displacement, float stepOffset,
                        float cosSlope, float snap, bool& grounded) {
    const Vec3 up = Vec3::Up();
    const Vec3 horizontal{displacement.x, 0, displacement.z};
    const float vertical = displacement.y;
    grounded = false;
    float lifted = 0;
    if (stepOffset > 0) {
        SweepResult r = Sweep(cs, pos, pos + up * stepOffset);
        lifted = r.hit ? std::max(0.0f, r.fraction * stepOffset - kSkin) : stepOffset;
    }
    // For a capsule shape the margin is its radius, so this is the height of its lowest point,
    // taken before the lift.
    const float feet = pos.y - cs.shape->getMargin() -
                       static_cast<btCapsuleShape*>(cs.shape.get())->getHalfHeight();
    pos += up * lifted;
    pos = Slide(cs, pos, horizontal, cosSlope, Phase::Horizontal, grounded);
    if (vertical > 0) pos = Slide(cs, pos, up * vertical, cosSlope, Phase::Up, grounded);
    const float down = lifted + std::max(0.0f, -vertical);
    if (stepOffset <= 0) {
        // A body on the ground looks a little further down than it moves, so that a small
        // downward part (less than the skin it keeps) still finds the floor it stands on.
        if (vertical <= 0 && snap > down) {
            bool found = false;
            Vec3 probed = Slide(cs, pos, up * -snap, cosSlope, Phase::Down, found);
            if (found) {
                grounded = true;
                return probed;
            }
        }
        if (down > 0) pos = Slide(cs, pos, up * -down, cosSlope, Phase::Down, grounded);
        return pos;
    }
    SweepResult r = Sweep(cs, pos, pos - up * down);
    // No surface within reach leaves `grounded` false, and Move then repeats the walk without the
    // lift.
    if (!r.hit) return pos - up * down;
    pos -= up * std::max(0.0f, r.fraction * down - kSkin);
    bool floor = r.normal.y >= cosSlope ||
                 (r.normal.y > 0 && SurfaceBelowIsFloor(cs, pos, r.point, cosSlope));
    // Measured at the contact, so height gained on a slope while lifted also counts against the
    // step offset.
    grounded = floor && r.point.y - feet <= stepOffset + kSkin;
    return pos;
}

void PhysicsWorld::Move(CharacterBody& ch, Vec3 displacement) {
    ch.velocity_ = {};
    if (!ch.state_ || !ch.isActiveAndEnabled()) {
        ch.grounded_ = false;
        return;
    }
    Prepare();
    ColliderState* cs = ch.state_;
    if (!cs || !cs->placed || !cs->object) return;
    // Prepare may have skipped the full pass this frame, so the Transform is read again before the
    // start is taken.
    UpdateOwnPose(*cs);
    const Vec3 start = V(cs->object->getWorldTransform().getOrigin());
    // Limited to 89 degrees and kept above 0, so that an upright wall, whose normal has a y of 0,
    // is never a floor.
    const float cosSlope =
        std::max(std::cos(std::clamp(ch.slopeLimit, 0.0f, 89.0f) * kDeg2Rad), 1e-3f);

    Vec3 pos = Depenetrate(*cs, start);
    bool grounded = false;
    // Walking on the ground passes over steps; a try that does not end on a floor within the
    // step offset (a wall, a slope too steep, a ledge) is done again without the lift.
    bool step = ch.grounded_ && ch.stepOffset > 0 &&
                Vec3{displacement.x, 0, displacement.z}.Length() > 1e-6f;
    // 0.02 for a character that was on the ground after its last move, which keeps it attached on
    // a level walk; in the air it is 0, so nothing pulls it down to a near floor.
    const float snap = ch.grounded_ ? 2 * kSkin : 0;
    Vec3 end = Walk(*cs, pos, displacement, step ? ch.stepOffset : 0, cosSlope, snap, grounded);
    if (step && !grounded) end = Walk(*cs, pos, displacement, 0, cosSlope, snap, grounded);

    // Counts the push out of an overlap too, so that also shows in the velocity. Only the
    // difference is applied to the Transform, as `start` is the capsule's centre and not the
    // object's origin.
    Vec3 delta = end - start;
    Transform& t = ch.transform();
    t.SetPosition(t.position() + delta);
    // NaN equals nothing, so the next call writes the pose even when the Transform has not
    // changed; Depenetrate has moved the object meanwhile.
    cs->seenPosition = {std::numeric_limits<float>::quiet_NaN(), 0, 0};  // place it again
    UpdateOwnPose(*cs);
    ch.grounded_ = grounded;
    float dt = Time::deltaTime();
    ch.velocity_ = dt > 0 ? delta / dt : Vec3{};
}

// ---- components ----

void Collider::Created() {
    if (!serial_) serial_ = NextSerial();
}
void Collider::Enabled() {
    PhysicsWorld::Get().AddCollider(*this);
}
void Collider::Disabled() {
    PhysicsWorld::Get().RemoveCollider(*this);
}
Collider::~Collider() {
    if (state_) PhysicsWorld::Get().RemoveCollider(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const {
    // For a trigger this is the body it follows, and for a character it is null, as BodyFor gives
    // it none.
    if (state_ && state_->placed) return state_->body ? state_->body->rb : nullptr;
    return gameObject().GetComponentInParent<Rigidbody>();
}

Vec3 Collider::ClosestPoint(Vec3 p) const {
    // Computed from the Transform and the fields rather than from the Bullet shape, so the answer
    // is current even when the collider is disabled or has just been moved.
    const Transform& t = transform();
    Vec3 scale = t.lossyScale(), s = Abs(scale);
    Quat rot = t.rotation();
    Vec3 c = t.position() + rot * Scale(scale, center);
    if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
        Vec3 h = Scale(Abs(box->size), s) * 0.5f;
        Vec3 l = rot.Inverse() * (p - c);
        Vec3 clamped{std::clamp(l.x, -h.x, h.x), std::clamp(l.y, -h.y, h.y),
                     std::clamp(l.z, -h.z, h.z)};
        return c + rot * clamped;
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(this))
        return ClosestOnBall(c, std::fabs(sphere->radius) * MaxOf(s.x, s.y, s.z), p);
    float radius = 0, height = 0;
    Vec3 axis = rot * Vec3::Up();
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(this)) {
        radius = capsule->radius;
        height = capsule->height;
    } else if (auto* character = dynamic_cast<const CharacterBody*>(this)) {
        radius = character->radius;
        height = character->height;
        // Matches OwnPose, which keeps the character's capsule upright.
        axis = Vec3::Up();
    } else {
        return c;
    }
    float r = std::fabs(radius) * std::max(s.x, s.z);
    // Half the distance between the ball centres: height 2 and radius 0.5 at scale 1 give 0.5. A
    // capsule shorter than its diameter becomes a ball.
    float half = std::max(0.0f, std::fabs(height) * s.y * 0.5f - r);
    Vec3 q = ClosestOnSegment(c - axis * half, c + axis * half, p);
    return ClosestOnBall(q, r, p);
}

void Rigidbody::Created() {
    if (!serial_) serial_ = NextSerial();
}
void Rigidbody::Enabled() {
    PhysicsWorld::Get().AddRigidbody(*this);
}
void Rigidbody::Disabled() {
    PhysicsWorld::Get().RemoveRigidbody(*this);
}
Rigidbody::~Rigidbody() {
    if (state_) PhysicsWorld::Get().RemoveRigidbody(*this);
}

Vec3 Rigidbody::velocity() const {
    return state_ && state_->inWorld ? V(state_->body->getLinearVelocity()) : Vec3{};
}

void Rigidbody::SetVelocity(Vec3 v) {
    BodyState* bs = PhysicsWorld::Get().Ready(*this);
    if (!bs || bs->kinematic) return;
    bs->body->setLinearVelocity(Bt(v));
    bs->body->activate(true);
}

void Rigidbody::SetMass(float m) {
    // The field alone suffices while the body is disabled: ApplyParams takes it over when the body
    // is next built.
    mass = m;
    if (BodyState* bs = PhysicsWorld::Get().Ready(*this))
        PhysicsWorld::Get().ApplyParams(*bs, false);
}

void Rigidbody::SetKinematic(bool k) {
    isKinematic = k;
    if (BodyState* bs = PhysicsWorld::Get().Ready(*this))
        PhysicsWorld::Get().ApplyParams(*bs, false);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (BodyState* bs = PhysicsWorld::Get().Ready(*this))
        PhysicsWorld::Get().AddForce(*bs, force, mode);
}

void Rigidbody::AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    PhysicsWorld& w = PhysicsWorld::Get();
    BodyState* bs = w.Ready(*this);
    if (!bs || bs->kinematic) return;
    float falloff = 1;
    if (radius > 0) {
        float distance = w.DistanceToBody(*bs, centre);
        // The distance runs to the nearest surface from the true centre, before the upward shift
        // below. Radius 4 and distance 1 give a falloff of 0.75; a radius of 0 or less means full
        // force at any distance.
        if (distance >= radius) return;
        falloff = 1 - distance / radius;
    }
    // The centre of mass where the object is now, also when game code has just moved it.
    const Transform& t = transform();
    Vec3 com = t.position() + t.rotation() * V(bs->principal.getOrigin());
    // Lowering the source tilts the push upwards: centre of mass at (2,0,0), centre at the origin
    // and modifier 2 give the direction (2,2,0) before normalising.
    Vec3 from = centre - Vec3::Up() * upwardsModifier;
    Vec3 dir = (com - from).Normalized();
    if (dir.SqrLength() == 0) return;
    w.AddForce(*bs, dir * (force * falloff), mode);
}

bool Rigidbody::isSleeping() const {
    return state_ && state_->inWorld && !state_->kinematic &&
           state_->body->getActivationState() == ISLAND_SLEEPING;
}

void CharacterBody::Move(Vec3 displacement) {
    PhysicsWorld::Get().Move(*this, displacement);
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
    // Runs the full pass even if this frame had one, for game code that moves objects and then
    // queries them in the same frame.
    PhysicsWorld::Get().FullSync();
}

}  // namespace eng
