// The physics world on Bullet, private to the engine: what the simulation keeps for every
// collider and body, and the one world object that the components, the queries, the contact
// events and the character mover share.
//
// Every collider owns a Bullet shape built at its object's scale. The solid colliders of a
// Rigidbody are children of that body's compound shape; every other collider (static, trigger,
// character) has a collision object of its own. Triggers never make broadphase pairs: their
// contacts are found by a contact test per trigger after each step, so a static trigger sees a
// kinematic character as well as a falling crate.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/detail/exact_rays.h"
#include "engine/physics.h"
#include "engine/world.h"

namespace eng {

namespace detail {

// The pose of an object as last taken from its Transform, so that the physics side is written
// again only once the Transform has moved.
struct SeenPose {
    Vec3 position;
    Quat rotation;
    // Takes the Transform's pose: false when it is the pose taken last.
    bool Take(const Transform& t) {
        const Vec3 p = t.position();
        const Quat r = t.rotation();
        if (p == position && r == rotation) return false;
        position = p;
        rotation = r;
        return true;
    }
    // The next Take takes whatever pose there is.
    void Forget() { position = {std::numeric_limits<float>::quiet_NaN(), 0, 0}; }
};

constexpr float kTouch = 1e-4f;  // contacts this far apart still touch

inline btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion Bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat Q(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
inline float MaxOf(float a, float b, float c) {
    return std::max(a, std::max(b, c));
}
inline uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
// std::floor without the library call, for the grids' cells: exact below 2^23, the library's
// beyond (and for what is not a number).
inline float Floor(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return std::floor(x);
    const float t = static_cast<float>(static_cast<int32_t>(x));
    return t > x ? t - 1 : t;
}
inline btTransform Translation(Vec3 p) {
    return btTransform(btQuaternion::getIdentity(), Bt(p));
}

// Creation order of colliders and bodies: the order of query results and events.
inline uint64_t NextSerial() {
    static uint64_t next = 0;
    return ++next;
}

inline bool IsInHierarchyOf(const GameObject& o, const GameObject& root) {
    for (const Transform* t = &o.transform; t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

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
struct RayCallback;

// The exact ray test of a collision object whose shape is a box, ball or upright capsule of its
// own (see exact_rays.h); unsure of any other.
// With `bounds` false, a certain hit is said without where (lo 0, hi 1).
RayBracket BracketRay(const btCollisionObject& o, const btVector3& from, const btVector3& to,
                      bool bounds = true);

// The fixed tree's leaves that a query within `min`-`max` may meet, while the fixed tree's
// revision is `revision`.
struct FixedNear {
    btVector3 min{0, 0, 0}, max{0, 0, 0};
    uint64_t revision = ~uint64_t{0};
    std::vector<btDbvtProxy*> leaves;
    // For each leaf, the top of its collider (the height its bounds reach) and whether the
    // character's moves may meet it, taken while the world's colliders were at revision
    // `infoAt` and the hierarchy as at `hierarchyAt` re-parentings: a leaf of the fixed tree
    // keeps its bounds, and what a move may meet follows from its collider and the hierarchy.
    std::vector<btScalar> tops;
    std::vector<char> meets;
    uint64_t infoAt = ~uint64_t{0}, hierarchyAt = ~uint64_t{0};
    bool Covers(const btVector3& mn, const btVector3& mx, uint64_t now) const {
        return revision == now && min.x() <= mn.x() && min.y() <= mn.y() && min.z() <= mn.z() &&
               max.x() >= mx.x() && max.y() >= mx.y() && max.z() >= mx.z();
    }
};

// What a character's last full walk met: the colliders within reach of its queries, with their
// poses and shapes, and the result. The same move from the same place among the same unmoved
// colliders comes out the same, without the sweeps (a character pressing against a wall or a
// crowd every frame).
struct MoveMemo {
    struct Near {
        const btCollisionObject* object;
        const btCollisionShape* shape;
        btTransform pose;
        bool operator<(const Near& o) const { return object < o.object; }
    };
    Vec3 start, displacement;
    float stepOffset = 0, slopeLimit = 0;
    bool wasGrounded = false, atMoveEnd = false;
    uint64_t revision = 0;  // of the world's colliders and bodies (~0: it tells no move)
    btVector3 reachMin{0, 0, 0}, reachMax{0, 0, 0};
    std::vector<Near> near;  // by object
    Vec3 end;
    bool grounded = false;
};

// The triggers that follow no body within `reach` of a character, while the tree of their
// bounds is at `revision`, in the tree's order: a character that moves about a little meets the
// same few candidates without walking that tree at each step.
struct TriggersNear {
    btDbvtVolume reach;
    uint64_t revision = ~uint64_t{0};
    std::vector<ColliderState*> triggers;
};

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
    SeenPose seen;
    // A character: where its last move left it, and whether it stood on a floor there.
    Vec3 moveEnd{std::numeric_limits<float>::quiet_NaN(), 0, 0};
    std::unique_ptr<MoveMemo> memo;
    // A character: the cosine of the steepest floor it stands on, for the slope limit it is of.
    float cosSlopeOf = std::numeric_limits<float>::quiet_NaN(), cosSlope = 0;
    // A character: the fixed tree's leaves round where it moves (see FixedNearCharacter), and
    // its capsule's radius and half the segment between its sphere centres, as its shape has them.
    std::unique_ptr<FixedNear> fixedNear;
    btScalar uprightRadius = 0, uprightHalf = 0;
    std::unique_ptr<TriggersNear> triggersNear;  // a character's
    // A character: the pose of its object when its bounds were last set (none: not a number).
    btTransform bounded{btMatrix3x3::getIdentity(),
                        btVector3(std::numeric_limits<btScalar>::quiet_NaN(), 0, 0)};
    // Rides on a character (a hit box on a soldier): other characters' moves leave it out, as
    // they leave out the character itself.
    bool carried = false;
    uint64_t reconciledAt = 0;  // the sync that last looked at it
    // A trigger that follows no body: its leaf in the tree of such triggers' bounds.
    btDbvtNode* fixedTriggerLeaf = nullptr;
    // A character: the crowd cell it is filed under (see Crowd), when filed.
    uint64_t crowdCell = 0;
    bool inCrowd = false;

    bool isTrigger() const { return params.trigger; }
    bool isCharacter() const { return kind == ShapeKind::Character; }
};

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
    SeenPose seen;
};

// The placed characters filed by where they stand on the ground plane. Characters are upright
// capsules, so a mover meets the others by a few sums instead of convex sweeps, and finds them in
// the cells round its move instead of walking the broadphase through a crowd.
class Crowd {
public:
    static constexpr float kCell = 2;  // metres
    // The characters filed in a block of cells, with the cell each is filed under, in the
    // order ForEachNear visits them: a move's several tests of its neighbours look the cells up
    // once.
    struct Filed {
        const ColliderState* cs;
        int x, z;
    };
    struct Block {
        int x0 = 0, x1 = -1, z0 = 0, z1 = -1;
        btVector3 min{0, 0, 0}, max{0, 0, 0};  // the box it was gathered for
        std::vector<Filed> filed;
        bool Holds(int ax0, int ax1, int az0, int az1) const {
            return x0 <= ax0 && ax1 <= x1 && z0 <= az0 && az1 <= z1;
        }
    };
    void Insert(ColliderState& cs);
    void Remove(ColliderState& cs);
    void Update(ColliderState& cs);
    // The characters whose cells the box on the ground plane touches, every one once.
    template <class F>
    void ForEachNear(const btVector3& mn, const btVector3& mx, F&& f) const {
        const int x0 = Cell(mn.x()), x1 = Cell(mx.x()), z0 = Cell(mn.z()), z1 = Cell(mx.z());
        if (cells_.empty() || static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCells) {
            for (auto& [key, list] : cells_)
                for (ColliderState* cs : list)
                    f(*cs);
            return;
        }
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                auto it = cells_.find(Key(x, z));
                if (it == cells_.end()) continue;
                for (ColliderState* cs : it->second)
                    f(*cs);
            }
    }
    // The characters ForEachNear visits for the box that `keep` takes, into `block`; false,
    // with the block empty, for a box so wide that ForEachNear visits every cell.
    template <class Keep>
    bool Gather(const btVector3& mn, const btVector3& mx, Block& block, Keep&& keep) const {
        block.filed.clear();
        block.min = mn;
        block.max = mx;
        block.x0 = Cell(mn.x()), block.x1 = Cell(mx.x());
        block.z0 = Cell(mn.z()), block.z1 = Cell(mx.z());
        if (static_cast<long long>(block.x1 - block.x0 + 1) * (block.z1 - block.z0 + 1) >
            kMaxCells) {
            block.x1 = block.x0 - 1;
            return false;
        }
        if (cells_.empty()) return true;
        for (int x = block.x0; x <= block.x1; ++x)
            for (int z = block.z0; z <= block.z1; ++z) {
                auto it = cells_.find(Key(x, z));
                if (it == cells_.end()) continue;
                for (ColliderState* cs : it->second)
                    if (keep(*cs)) block.filed.push_back({cs, x, z});
            }
        return true;
    }
    // The same visit as ForEachNear's, from a block gathered for a box that holds this one.
    template <class F>
    void ForEachNear(const btVector3& mn, const btVector3& mx, const Block* block, F&& f) const {
        if (block && mn.x() == block->min.x() && mn.z() == block->min.z() &&
            mx.x() == block->max.x() && mx.z() == block->max.z() && block->x0 <= block->x1) {
            for (const Filed& e : block->filed)  // the very box: every one it holds
                f(*e.cs);
            return;
        }
        const int x0 = Cell(mn.x()), x1 = Cell(mx.x()), z0 = Cell(mn.z()), z1 = Cell(mx.z());
        if (!block || !block->Holds(x0, x1, z0, z1)) return ForEachNear(mn, mx, f);
        for (const Filed& e : block->filed)
            if (e.x >= x0 && e.x <= x1 && e.z >= z0 && e.z <= z1) f(*e.cs);
    }
    // The widest radius a filed character has had: how far round a box its neighbours may stand.
    float maxRadius() const { return maxRadius_; }

private:
    static constexpr long long kMaxCells = 4096;  // a box wider than this visits every cell
    static int Cell(float v) {
        float c = Floor(v / kCell);
        return static_cast<int>(std::clamp(c, -1e9f, 1e9f));
    }
    static uint64_t Key(int x, int z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }
    static uint64_t KeyAt(const ColliderState& cs);
    std::unordered_map<uint64_t, std::vector<ColliderState*>> cells_;
    float maxRadius_ = 0;
};

// Bullet's broadphase, whose ray tests can take the leaves of the dynamic tree from a list
// instead of walking that tree: a ray past a crowd of characters it cannot hit (an enemy's
// sight ray among the other enemies) tests only the leaves it might hit. A leaf is reported
// exactly when the walk would report it, the order aside.
//
// The fixed tree's leaves near a place can be kept for later queries there (see FixedNear): a
// query then tests those leaves instead of walking the tree, with the same test.
struct Broadphase : btDbvtBroadphase {
    // While set, the leaves of the dynamic tree that ray tests consider.
    const std::vector<btDbvtProxy*>* dynamicLeaves = nullptr;
    // While set, the leaves of the fixed tree that ray and box tests consider: every leaf the
    // walk of the fixed tree could report for them.
    const std::vector<btDbvtProxy*>* fixedLeaves = nullptr;
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    // The same for box tests (contact tests and bounds).
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    // Counted here: a leaf going into or out of the fixed tree, or taken out of the broadphase.
    // Bounds still inside their leaf leave the tree alone; a leaf that cannot pair with anything
    // there is refitted without the search for its pairs, a walker's with room to walk.
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    // Whether a proxy of the static group (a static collider, a character, a kinematic body) may
    // make a pair: only a proxy of another group that takes the static group does (a dynamic
    // body), and only while one is in the broadphase.
    bool StaticGroupMayPair() const { return pairsWithStatic_ > 0; }
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    // Changes whenever the set of the fixed tree's leaves or their bounds change (its shape may
    // change at any step without that: the leaves a query meets stay the same).
    uint64_t fixedRevision() const { return fixedRevision_; }
    // The fixed tree's leaves whose bounds, grown by `grow` on every side, the segment from
    // `from` to `to` crosses (every leaf whose bounds meet a box swept along the segment), or,
    // when `segment` is false or the segment too short for a direction, meet the box spanned by
    // `from` and `to` grown by `grow`; in the tree's order.
    void GatherFixed(const btVector3& from, const btVector3& to, btScalar grow, bool segment,
                     std::vector<btDbvtProxy*>& out);
    // The walk of one tree (DYNAMIC_SET or FIXED_SET) that a ray test makes, set up as the
    // library's ray walk sets it up: every leaf it reports goes to `out`.
    void WalkRay(int set, const btVector3& from, const btVector3& to, const btVector3& inverse,
                 unsigned signs[3], btScalar lambdaMax, btDbvt::ICollide& out);

private:
    // Whether a refit of `proxy` could add a pair or change which pairs the next step's clean-up
    // looks at: not while no pair is kept and nothing in the broadphase passes its filter (every
    // pair made later counts itself for that clean-up).
    bool MayPair(const btBroadphaseProxy& proxy);
    // A walker: a character's leaf or that of a collider it carries.
    static bool IsWalker(const btBroadphaseProxy& proxy);
    static bool PairsWithStatic(int group, int mask) {
        return (group & ~btBroadphaseProxy::StaticFilter) != 0 &&
               (mask & btBroadphaseProxy::StaticFilter) != 0;
    }
    btAlignedObjectArray<const btDbvtNode*> stack_;
    uint64_t fixedRevision_ = 0;
    int pairsWithStatic_ = 0;  // proxies that PairsWithStatic
};

// Bullet's dynamics world with the per-step upkeep of the characters cut to what can matter: a
// character's bounds are refitted when it is placed or moved (never by the step), and its
// velocity, worked out from its poses, is read only by contacts with dynamic bodies.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Leaves out the characters whose bounds are those of their pose and whose leaf is fresh
    // (the step would set the same bounds again).
    void updateAabbs() override;

protected:
    // While no dynamic body is in the world, a character only carries its pose over.
    void saveKinematicState(btScalar timeStep) override;
};

}  // namespace detail

using namespace detail;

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
    // The same from the library alone (see exact_rays.h).
    bool LibraryRaycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                        uint32_t mask);
    bool FirstHitIs(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                    const std::function<bool(const Collider&)>& target);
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
    static Key KeyOf(uint64_t a, uint64_t b) { return a < b ? Key{a, b} : Key{b, a}; }
    ColliderState* Find(uint64_t serial) const {
        auto it = colliders_.find(serial);
        return it == colliders_.end() ? nullptr : it->second.get();
    }

    ShapeParams ParamsOf(const ColliderState& cs) const;
    // Whether the collider's own settings (size, centre, trigger flag) differ from its shape's:
    // ParamsOf for a collider whose transform, and so its scale, has not changed.
    bool SettingsChanged(const ColliderState& cs) const;
    static std::unique_ptr<btConvexShape> BuildShape(ShapeKind kind, const ShapeParams& p);
    static btTransform OwnPose(const ColliderState& cs, Vec3 position, Quat rotation);
    btTransform LocalInBody(const ColliderState& cs, const BodyState& bs) const;
    BodyState* BodyFor(const ColliderState& cs) const;

    void Reconcile(ColliderState& cs);
    void Place(ColliderState& cs, BodyState* body);
    void Unplace(ColliderState& cs);
    void UpdateOwnPose(ColliderState& cs);
    void SetOwnBounds(ColliderState& cs);
    void AddStatic(btCollisionObject& o, int group, int mask);
    // The leaves of the dynamic tree that are not characters: what was placed or moved lately
    // (it goes over to the fixed tree once it stands still) and the bodies.
    void Loosen(btCollisionObject& o);
    void Unloosen(btCollisionObject& o);
    void PruneLoose();
    // For a ray on `mask`: the leaves of the dynamic tree it may hit, when they are few beside
    // the characters it cannot hit; else null (walk the tree). Kept for the rays that follow.
    const std::vector<btDbvtProxy*>* DynamicLeavesFor(uint32_t mask);
    const std::vector<btDbvtProxy*>* DynamicLeavesAfresh(uint32_t mask);
    // Gathers those leaves from the groups: false when walking the tree is cheaper.
    bool GatherDynamicLeaves(uint32_t mask, std::vector<btDbvtProxy*>& out);
    // One mask's leaves, with the state of what they were gathered from.
    struct RayLeaves {
        uint32_t mask = 0;
        uint64_t groupings = ~uint64_t{0}, fixedRevision = 0;
        int leaves = -1;
        bool walk = true;
        std::vector<btDbvtProxy*> list;
    };
    std::array<RayLeaves, 4> rayLeaves_;
    size_t nextRayLeaves_ = 0, lastRayLeaves_ = 0;
    uint64_t groupings_ = 0;  // counts the times the characters or loose objects were grouped
    // A ray and the colliders whose bounds it crosses, by where it enters them (then by the
    // order they were put in): the order in which the library's exact tests would run.
    struct RayCandidate {
        btScalar enter;  // the fraction of the ray at which it enters the bounds
        int order;
        btCollisionObject* object;
        bool walked;  // its leaf passed the test of the broadphase's walk (else not yet made)
    };
    struct RayQuery {
        Vec3 dir;
        float length = 0;
        btVector3 from, to;
        // The direction as the broadphase's ray walk takes it.
        btVector3 inverse;
        unsigned signs[3];
        btScalar lambdaMax = 0;
        bool entered = true;  // every candidate's `enter` worked out (else there is one)
    };
    // What the library's ray test reports for one candidate, or where the exact test places it.
    struct RayHit {
        ColliderState* cs = nullptr;
        btCollisionObject* object = nullptr;
        double lo = 0, hi = 0;  // the fraction, within these
        bool exact = false;     // asked of the library: the fraction and normal it reports
        btScalar fraction = 1;
        btVector3 normal{0, 0, 0};
    };
    // Sets the ray up and gathers its candidates into rayFound_; false for no ray (no direction
    // or length).
    bool StartRay(Vec3 origin, Vec3 direction, float maxDistance, const detail::RayCallback& cb,
                  RayQuery& q);
    // Whether the candidate's leaf passes the test the broadphase's walk makes of it.
    static bool Walked(const RayQuery& q, const RayCandidate& c);
    // Whether the ray enters the candidate's own bounds (those the library orders by), and
    // where: the library's own test of them.
    static bool Enters(const RayQuery& q, RayCandidate& c);
    // The candidate's hit as the library's ray test reports it.
    bool LibraryHit(const RayQuery& q, const detail::RayCallback& cb, btCollisionObject* o,
                    RayHit& hit) const;
    // The hit the library's tests of the candidates in turn end with: false for none.
    bool FirstHit(const RayQuery& q, const detail::RayCallback& cb, RayHit& best);
    // The same by running those tests: should the library ever miss what the exact test called
    // a hit.
    bool LibraryFirstHit(const RayQuery& q, const detail::RayCallback& cb, RayHit& best) const;
    // The hit as Raycast reports it, from the library's figures for it (true).
    static bool Struck(Vec3 origin, const RayQuery& q, const RayHit& best, RaycastHit& hit);
    std::vector<RayCandidate> rayFound_;
    // The fixed leaves a ray from `from` to `to` may cross, kept by the cells of a grid that its
    // ends lie in: any ray between the same two cells crosses none but these (an enemy's line of
    // sight to the player, while neither moves far). Null (walk the tree) for the first ray
    // between two cells lately and for ends too far out for the grid.
    const std::vector<btDbvtProxy*>* CorridorFor(const btVector3& from, const btVector3& to);
    struct CorridorKey {
        int32_t cell[6];
        bool operator==(const CorridorKey&) const = default;
    };
    struct CorridorHash {
        size_t operator()(const CorridorKey& k) const {
            uint64_t h = 1469598103934665603ull;
            for (int32_t c : k.cell)
                h = (h ^ static_cast<uint32_t>(c)) * 1099511628211ull;
            return static_cast<size_t>(h);
        }
    };
    // The corridors by the hash of their pair of cells, one a slot: a later pair takes the slot.
    struct Corridor {
        enum class State { Seen, Kept, Crowded };  // crowded: too many leaves to be worth it
        CorridorKey key{};
        uint64_t revision = ~uint64_t{0};  // of the fixed tree it was seen for
        State state = State::Seen;
        std::vector<btDbvtProxy*> leaves;
    };
    std::array<Corridor, 2048> corridors_;
    // Keeps the fixed leaves of a corridor seen before.
    void KeepCorridor(Corridor& corridor);
    void RemoveStatic(btCollisionObject& o);
    void PlacePending();
    void RebuildDirtyBodies();
    void RebuildBody(BodyState& bs);
    void SyncBodyPose(BodyState& bs);
    void WriteBack();

    void DetectTriggers();
    // The tree of the bounds of the triggers that follow no body: only what moves (characters,
    // bodies, triggers riding bodies) can enter those, so each step looks up the movers' bounds
    // in it and tests exactly only the pairs whose bounds meet.
    void FileFixedTrigger(ColliderState& cs);
    void UnfileFixedTrigger(ColliderState& cs);
    btDbvt fixedTriggers_;
    uint64_t fixedTriggersRevision_ = 0;  // counts every change of that tree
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
    // The capsule swept from `from` to `to`. A sweep that does not go down leaves out what lies
    // wholly below the capsule (the floor it walks on), which such a move cannot touch.
    // The other characters are those of `crowd` when given (those that may stop a walk's moves,
    // gathered by WalkOnFloor), else those the crowd files round the move.
    SweepResult Sweep(ColliderState& cs, Vec3 from, Vec3 to, const Crowd::Block* crowd = nullptr);
    // The first other character the capsule meets on its way from `from` to `to`, ignoring
    // those it moves away from or along and those lying wholly below `below`.
    void SweepCrowd(const ColliderState& cs, Vec3 from, Vec3 to, float below, SweepResult& r,
                    const Crowd::Block* crowd = nullptr);
    // The deepest overlap of the capsule at `pos` with another character (negative: overlap).
    float CrowdPenetration(const ColliderState& cs, Vec3 pos, Vec3& push);
    // The leaves of the dynamic tree that a character's queries walk: all but the characters;
    // null when walking the tree is cheaper (the characters are then filtered out one by one).
    const std::vector<btDbvtProxy*>* LeavesApartFromCharacters();
    // The fixed tree's leaves that a query of the character within the box may meet: those
    // kept round it while they cover the box, else gathered afresh round the box, so that a
    // character walking about a small area walks the fixed tree now and then, not at each query.
    const std::vector<btDbvtProxy*>* FixedNearCharacter(ColliderState& cs, const btVector3& mn,
                                                        const btVector3& mx);
    // Whether FixedNearCharacter has the leaves for the box already, and gives them without
    // gathering.
    bool FixedNearCovers(const ColliderState& cs, const btVector3& mn, const btVector3& mx) const;
    // The tops and the may-meet flags (see FixedNear) of the leaves FixedNearCharacter last gave
    // the character.
    const FixedNear& FixedInfo(ColliderState& cs);
    void CrowdBox(const ColliderState& cs, Vec3 from, Vec3 to, btVector3& mn, btVector3& mx) const;
    bool SurfaceBelowIsFloor(ColliderState& cs, Vec3 centre, Vec3 point, float cosSlope);
    enum class Phase { Horizontal, Up, Down };
    Vec3 Slide(ColliderState& cs, Vec3 pos, Vec3 move, float cosSlope, Phase phase, bool& grounded);
    bool FlatFloorBelow(ColliderState& cs, Vec3 pos, float down, float& distance, float& top,
                        const Crowd::Block* crowd = nullptr);
    // The rest of FlatFloorBelow once it has found the colliders under the capsule (floorFound_).
    bool FlatFloorAmongFound(ColliderState& cs, Vec3 pos, float down, float& distance, float& top,
                             const Crowd::Block* crowd);
    // WalkOnFloor's level sweep from `from` to `to` and its floor below `to`, when the fixed
    // colliders kept round the character settle both without a sweep: true with the distance
    // down to the floor when the sweep meets nothing and the floor is plain; false when unsure.
    bool ClearWalk(ColliderState& cs, Vec3 from, Vec3 to, float down, const Crowd::Block* crowd,
                   float& distance);
    bool WalkOnFloor(ColliderState& cs, Vec3 pos, Vec3 displacement, float cosSlope, Vec3& end);
    Vec3 Walk(ColliderState& cs, Vec3 pos, Vec3 displacement, float stepOffset, float cosSlope,
              float snap, bool& grounded);
    // The reach of a move's queries, while a move is recorded for its memo.
    void Reach(const btVector3& mn, const btVector3& mx);
    void ReachCapsule(const ColliderState& cs, Vec3 from, Vec3 to);
    void Near(const ColliderState& cs, btVector3 mn, btVector3 mx,
              std::vector<MoveMemo::Near>& out);
    bool Recall(const ColliderState& cs, const MoveMemo& m);

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    Broadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    DynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};

    std::map<uint64_t, std::unique_ptr<ColliderState>> colliders_;  // by creation
    std::map<uint64_t, ColliderState*> triggers_;                   // the placed triggers
    std::map<uint64_t, ColliderState*> characters_;                 // the placed characters
    std::map<uint64_t, ColliderState*> carried_;  // the placed colliders riding on characters
    int order_ = 0;  // the order objects were put in, for ties among query results
    std::map<uint64_t, std::unique_ptr<BodyState>> bodies_;  // by creation
    std::unordered_map<const GameObject*, BodyState*> bodyByObject_;
    // The colliders of an object that are here (with a shape of their own), in the order of
    // its components: what a sync looks at when the object moved.
    std::unordered_map<const GameObject*, std::vector<Collider*>> collidersOn_;
    std::vector<uint64_t> pending_;   // colliders whose place must be (re)decided
    std::set<uint64_t> dirtyBodies_;  // bodies whose compound must be rebuilt
    long long syncedFrame_ = -1;
    uint64_t syncs_ = 0;
    // Counts every change of what collides (a collider placed or taken out, a body rebuilt).
    uint64_t revision_ = 0;
    std::vector<btCollisionObject*> loose_;  // marked by user index 2
    // The placed characters by layer, gathered at the sync and after a character came or went.
    std::vector<ColliderState*> charactersOnLayer_[32];
    uint32_t characterLayers_ = 0;  // the layers with characters
    bool charactersGrouped_ = false;
    std::vector<btDbvtProxy*> moverLeaves_;
    // The loose objects that characters do not carry, and the carried ones by layer, gathered
    // again after the loose list changed and at every sync.
    void GroupLoose();
    uint64_t looseRevision_ = 0, groupedRevision_ = ~uint64_t{0};
    std::vector<btCollisionObject*> looseUncarried_;
    std::vector<btCollisionObject*> carriedOnLayer_[32];
    uint32_t carriedLayers_ = 0;
    Crowd crowd_;
    Crowd::Block walkCrowd_;  // the neighbours of the walk under way (WalkOnFloor)
    // The colliders a floor test found, with their tops (FlatFloorBelow's; kept from one test
    // to the next, so that none allocates).
    std::vector<std::pair<const btCollisionObject*, btScalar>> floorFound_;
    std::vector<MoveMemo::Near> recallNear_;  // what Recall finds now, kept likewise
    bool reaching_ = false;
    btVector3 reachMin_{0, 0, 0}, reachMax_{0, 0, 0};
    std::map<Key, TriggerPair> triggerPairs_;
    std::set<Key> contactPairs_;
};

}  // namespace eng
