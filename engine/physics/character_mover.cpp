// The character mover: a capsule moved by displacements that slides along walls, walks up
// steps and stands on floors.
#include <limits>

#include "engine/detail/physics_world.h"
#include "engine/detail/result_filters.h"
#include "engine/time.h"

namespace eng {

namespace {

constexpr float kSkin = 0.01f;            // gap a character keeps to what it touches
constexpr float kGroundSnap = 2 * kSkin;  // how far down a grounded body looks for its floor
constexpr int kSlideIterations = 5;       // sweeps of one slide before it gives up in a corner
constexpr int kDepenetrateIterations = 4;
constexpr float kMinMove = 1e-6f;         // shorter moves (and horizontal parts) are no move
constexpr float kMinSweep = 1e-6f;        // shorter sweeps hit nothing
constexpr float kFacingAway = -1e-3f;     // a surface whose normal is not below this against the
                                          // motion is moved away from or along, not into
constexpr float kEdgeProbeOut = 2e-3f;    // the edge probe starts this far past the contact point
constexpr float kEdgeProbeUp = 0.02f;     // ... this far above it
constexpr float kEdgeProbeDepth = 0.04f;  // ... and looks this far down
constexpr float kMaxSlopeLimit = 89;      // degrees: a steeper limit would stand on walls
constexpr float kMinCosSlope = 1e-3f;
constexpr float kSkinTolerance = 1e-4f;   // a gap this close to the skin counts as the skin
constexpr float kLevelTolerance = 1e-6f;  // a box this close to upright has a level top
// The fixed leaves kept round a character reach this far round the query that gathered them;
// a query must lie this much inside them to use them (what its tests report may lie a rounding
// error outside its box).
constexpr float kNearReach = 1.0f;
constexpr float kNearSlack = 0.01f;
constexpr float kCrowdSlack = 1e-3f;   // metres of rounding kept out of the crowd's quick tests
constexpr float kCrowdMargin = 0.01f;  // ... and more again where a coarser test goes first
constexpr float kReachMargin = 0.1f;   // what lies farther than this from a move's queries
                                       // cannot change its result

// What a character capsule collides with in the broadphase: solid colliders outside its own
// hierarchy, other characters and what they carry aside (characters are met through the crowd).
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
        return cs && !cs->isCharacter() && !cs->carried && Blocks(*cs);
    }
};

// The broadphase of a character's queries, without the other characters' leaves while set, and
// with the fixed leaves round the character.
struct ApartFromCharacters {
    ApartFromCharacters(Broadphase& b, const std::vector<btDbvtProxy*>* leaves,
                        const std::vector<btDbvtProxy*>* fixed)
        : b(b) {
        b.dynamicLeaves = leaves;
        b.fixedLeaves = fixed;
    }
    ~ApartFromCharacters() {
        b.dynamicLeaves = nullptr;
        b.fixedLeaves = nullptr;
    }
    Broadphase& b;
};

// An upright capsule: the segment between its sphere centres and its radius.
struct Upright {
    Vec3 centre;
    float half = 0;  // half the segment
    float radius = 0;
};

Upright UprightAt(const ColliderState& cs, Vec3 centre) {
    return {centre, cs.uprightHalf, cs.uprightRadius};
}

// The bounds of the upright capsule centred at `centre`: what Bullet's own bounds of a capsule
// that is not turned come to, without working out the turn.
void UprightBounds(const ColliderState& cs, Vec3 centre, btVector3& mn, btVector3& mx) {
    const btScalar r = cs.uprightRadius;
    const btVector3 half(r, r + cs.uprightHalf, r);
    mn = Bt(centre) - half;
    mx = Bt(centre) + half;
}

// The bounds of the capsule swept from `from` to `to` upright.
void SweptBounds(const ColliderState& cs, Vec3 from, Vec3 to, btVector3& mn, btVector3& mx) {
    btVector3 mn2, mx2;
    UprightBounds(cs, from, mn, mx);
    UprightBounds(cs, to, mn2, mx2);
    mn.setMin(mn2);
    mx.setMax(mx2);
}

// The height of the bottom of the capsule centred at height `y`.
float BottomAt(const ColliderState& cs, float y) {
    return y - cs.uprightHalf - cs.uprightRadius;
}

// The box under the capsule at `pos` that a floor test looks in, reaching `down` below it.
void FloorBounds(const ColliderState& cs, Vec3 pos, float down, btVector3& mn, btVector3& mx) {
    const float r = cs.uprightRadius;
    const float bottom = BottomAt(cs, pos.y);
    mn = btVector3(pos.x - r, bottom - down, pos.z - r);
    mx = btVector3(pos.x + r, bottom, pos.z + r);
}

Upright UprightOf(const ColliderState& cs) {
    return UprightAt(cs, V(cs.object->getWorldTransform().getOrigin()));
}

// The gap between two upright capsules and the way from the second to the first.
float Gap(const Upright& a, const Upright& b, Vec3& normal) {
    const Vec3 flat{a.centre.x - b.centre.x, 0, a.centre.z - b.centre.z};
    const float dy = a.centre.y - b.centre.y;
    const float vertical = std::max(0.0f, std::fabs(dy) - a.half - b.half);
    Vec3 between = flat + Vec3{0, dy < 0 ? -vertical : vertical, 0};
    float d = between.Length();
    normal = d > 1e-6f ? between / d : (dy < 0 ? -Vec3::Up() : Vec3::Up());
    return d - a.radius - b.radius;
}

// The first time in [0, 1] at which capsule `a` moved by `d` touches `b`; `a` starts apart.
bool TimeOfTouch(const Upright& a, Vec3 d, const Upright& b, float& t) {
    const float reach = a.radius + b.radius;
    const Vec3 flat{a.centre.x - b.centre.x, 0, a.centre.z - b.centre.z};
    const float dy = a.centre.y - b.centre.y;
    const float halves = a.half + b.half;
    if (d.y == 0) {
        // Level: the height between them stays, so they meet where the flat distance allows.
        const float vertical = std::max(0.0f, std::fabs(dy) - halves);
        if (vertical >= reach) return false;
        const float r2 = reach * reach - vertical * vertical;
        const float qa = d.x * d.x + d.z * d.z;
        const float qb = 2 * (flat.x * d.x + flat.z * d.z);
        const float qc = flat.x * flat.x + flat.z * flat.z - r2;
        if (qa <= 0 || qb >= 0) return false;
        const float disc = qb * qb - 4 * qa * qc;
        if (disc < 0) return false;
        t = std::max(0.0f, (-qb - std::sqrt(disc)) / (2 * qa));
        return t <= 1;
    }
    if (d.x == 0 && d.z == 0) {
        // Straight up or down: the flat distance stays.
        const float f2 = flat.x * flat.x + flat.z * flat.z;
        if (f2 >= reach * reach) return false;
        const float apart = halves + std::sqrt(reach * reach - f2);
        if ((dy > 0) == (d.y > 0)) return false;  // moving away
        t = std::max(0.0f, (std::fabs(dy) - apart) / std::fabs(d.y));
        return t <= 1;
    }
    // Any other way: advance by the gap, which the move cannot close faster than its length.
    const float len = d.Length();
    float at = 0;
    for (int i = 0; i < 32; ++i) {
        Upright moved = a;
        moved.centre = a.centre + d * at;
        Vec3 n;
        const float gap = Gap(moved, b, n);
        if (gap < 1e-5f) {
            t = at;
            return true;
        }
        at += gap / len;
        if (at > 1) return false;
    }
    return false;
}

// The first solid collider a moving character capsule meets, ignoring surfaces it moves away
// from or along and colliders of its own hierarchy.
struct SweepCallback : btCollisionWorld::ConvexResultCallback, CapsuleFilter {
    SweepCallback(const btCollisionObject* self, const GameObject* owner, btVector3 dir,
                  btScalar below)
        : CapsuleFilter{self, owner}, dir(dir), below(below) {}
    btVector3 dir;
    btScalar below;  // what lies wholly below this height is left out
    bool hit = false;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!Wants(proxy)) return false;
        if (below == -std::numeric_limits<btScalar>::infinity()) return true;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        btVector3 mn, mx;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
        return mx.y() >= below;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* cs = Resolve(r.m_hitCollisionObject, child);
        if (!cs || !Blocks(*cs)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        if (n.dot(dir) > kFacingAway) return m_closestHitFraction;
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

// The solid colliders whose bounds overlap a box, but for those of the character itself.
struct BoundsCallback : btBroadphaseAabbCallback, CapsuleFilter {
    BoundsCallback(const btCollisionObject* self, const GameObject* owner)
        : CapsuleFilter{self, owner} {}
    std::vector<const btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        if (Wants(const_cast<btBroadphaseProxy*>(proxy)))
            found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

}  // namespace

bool PhysicsWorld::FixedNearCovers(const ColliderState& cs, const btVector3& mn,
                                   const btVector3& mx) const {
    // The box grown a little: a leaf the query's own tests report lies within rounding of it.
    const btVector3 slack(kNearSlack, kNearSlack, kNearSlack);
    return cs.fixedNear &&
           cs.fixedNear->Covers(mn - slack, mx + slack, broadphase_.fixedRevision());
}

const std::vector<btDbvtProxy*>* PhysicsWorld::FixedNearCharacter(ColliderState& cs,
                                                                  const btVector3& mn,
                                                                  const btVector3& mx) {
    if (!FixedNearCovers(cs, mn, mx)) {
        if (!cs.fixedNear) cs.fixedNear = std::make_unique<FixedNear>();
        FixedNear& near = *cs.fixedNear;
        const btVector3 slack(kNearSlack, kNearSlack, kNearSlack);
        const btVector3 reach(kNearReach, kNearReach, kNearReach);
        near.min = mn - slack - reach;
        near.max = mx + slack + reach;
        near.revision = broadphase_.fixedRevision();
        near.infoAt = ~uint64_t{0};
        broadphase_.GatherFixed(near.min, near.max, 0, false, near.leaves);
    }
    return &cs.fixedNear->leaves;
}

namespace {

// The height a collision object's bounds reach.
btScalar TopOf(const btCollisionObject* o) {
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    return mx.y();
}

}  // namespace

const FixedNear& PhysicsWorld::FixedInfo(ColliderState& cs) {
    FixedNear& near = *cs.fixedNear;
    if (near.infoAt != revision_ || near.hierarchyAt != Transform::reparentings() ||
        near.tops.size() != near.leaves.size()) {
        const CapsuleFilter filter{cs.object.get(), &cs.collider->gameObject()};
        near.tops.clear();
        near.meets.clear();
        for (btDbvtProxy* proxy : near.leaves) {
            near.tops.push_back(
                TopOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
            near.meets.push_back(filter.Wants(proxy));
        }
        near.infoAt = revision_;
        near.hierarchyAt = Transform::reparentings();
    }
    return near;
}

// The box on the ground plane in which another character may stand that the capsule moving
// from `from` to `to` could meet.
void PhysicsWorld::CrowdBox(const ColliderState& cs, Vec3 from, Vec3 to, btVector3& mn,
                            btVector3& mx) const {
    const float around = cs.uprightRadius + crowd_.maxRadius();
    mn = Bt(from);
    mx = Bt(from);
    mn.setMin(Bt(to));
    mx.setMax(Bt(to));
    mn -= btVector3(around, 0, around);
    mx += btVector3(around, 0, around);
}

PhysicsWorld::SweepResult PhysicsWorld::Sweep(ColliderState& cs, Vec3 from, Vec3 to,
                                              const Crowd::Block* crowd) {
    SweepResult r;
    Vec3 d = to - from;
    if (d.SqrLength() < kMinSweep * kMinSweep) return r;
    btScalar below = -std::numeric_limits<btScalar>::infinity();
    if (d.y >= 0) below = BottomAt(cs, from.y) - kTouch;
    if (reaching_) ReachCapsule(cs, from, to);
    btVector3 mn, mx;
    SweptBounds(cs, from, to, mn, mx);
    const std::vector<btDbvtProxy*>* loose = LeavesApartFromCharacters();
    const std::vector<btDbvtProxy*>* fixed = FixedNearCharacter(cs, mn, mx);
    // The sweep tests only colliders whose bounds meet the box it sweeps through; when none of
    // those is one it may meet (as the sweep's own filter decides), it meets nothing and needs
    // no test.
    const CapsuleFilter filter{cs.object.get(), &cs.collider->gameObject()};
    const bool anyBelow = below == -std::numeric_limits<btScalar>::infinity();
    const btVector3 slack(kNearSlack, kNearSlack, kNearSlack);
    const btDbvtVolume swept = btDbvtVolume::FromMM(mn - slack, mx + slack);
    bool mayMeet = !loose;
    for (size_t i = 0; !mayMeet && loose && i < loose->size(); ++i) {
        btDbvtProxy* proxy = (*loose)[i];
        mayMeet = Intersect(proxy->leaf->volume, swept) && filter.Wants(proxy) &&
                  (anyBelow ||
                   TopOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)) >= below);
    }
    if (!mayMeet) {
        const std::vector<btScalar>& tops = FixedInfo(cs).tops;
        for (size_t i = 0; !mayMeet && i < fixed->size(); ++i) {
            btDbvtProxy* proxy = (*fixed)[i];
            mayMeet = Intersect(proxy->leaf->volume, swept) && (anyBelow || tops[i] >= below) &&
                      filter.Wants(proxy);
        }
    }
    if (mayMeet) {
        SweepCallback cb(cs.object.get(), &cs.collider->gameObject(), Bt(d.Normalized()), below);
        {
            ApartFromCharacters apart(broadphase_, loose, fixed);
            world_.convexSweepTest(cs.shape.get(), Translation(from), Translation(to), cb);
        }
        if (cb.hit) {
            r.hit = true;
            r.fraction = cb.m_closestHitFraction;
            r.normal = V(cb.normal).Normalized();
            r.point = V(cb.point);
        }
    }
    SweepCrowd(cs, from, to, below, r, crowd);
    return r;
}

void PhysicsWorld::SweepCrowd(const ColliderState& cs, Vec3 from, Vec3 to, float below,
                              SweepResult& r, const Crowd::Block* crowd) {
    if (crowd && crowd->filed.empty()) return;  // nobody near enough (see WalkOnFloor)
    const Upright self = UprightAt(cs, from);
    const Vec3 d = to - from;
    const Vec3 dir = d.Normalized();
    btVector3 mn, mx;
    CrowdBox(cs, from, to, mn, mx);
    const GameObject& owner = cs.collider->gameObject();
    // Farther apart on the ground than the two radii and the move, the two cannot meet.
    const float flatMove = std::sqrt(d.x * d.x + d.z * d.z);
    crowd_.ForEachNear(mn, mx, crowd, [&](const ColliderState& other) {
        if (&other == &cs) return;
        const Upright o = UprightOf(other);
        if (o.centre.y + o.half + o.radius < below) return;
        const float apart = self.radius + o.radius + flatMove + kCrowdSlack;
        const float fx = self.centre.x - o.centre.x, fz = self.centre.z - o.centre.z;
        if (fx * fx + fz * fz > apart * apart) return;
        Vec3 n;
        float t = 0;
        if (Gap(self, o, n) <= 0) {
            t = 0;  // already touching: only a move into it is stopped
        } else if (!TimeOfTouch(self, d, o, t)) {
            return;
        } else {
            Upright at = self;
            at.centre = from + d * t;
            Gap(at, o, n);
        }
        if (Dot(n, dir) > kFacingAway) return;
        if (r.hit && t >= r.fraction) return;
        if (IsInHierarchyOf(other.collider->gameObject(), owner)) return;
        r.hit = true;
        r.fraction = t;
        r.normal = n;
        // The touching point on the other's surface.
        const float y = std::clamp(from.y + d.y * t, o.centre.y - o.half, o.centre.y + o.half);
        r.point = Vec3{o.centre.x, y, o.centre.z} + n * o.radius;
    });
}

float PhysicsWorld::CrowdPenetration(const ColliderState& cs, Vec3 pos, Vec3& push) {
    const Upright self = UprightAt(cs, pos);
    const float around = self.radius + crowd_.maxRadius();
    const btVector3 mn = Bt(pos) - btVector3(around, 0, around);
    const btVector3 mx = Bt(pos) + btVector3(around, 0, around);
    const GameObject& owner = cs.collider->gameObject();
    float deepest = 0;
    crowd_.ForEachNear(mn, mx, [&](const ColliderState& other) {
        if (&other == &cs) return;
        Vec3 n;
        const float gap = Gap(self, UprightOf(other), n);
        if (gap < deepest && !IsInHierarchyOf(other.collider->gameObject(), owner)) {
            deepest = gap;
            push = n;
        }
    });
    return deepest;
}

// Whether the capsule touching `point` with a steep contact normal rests on the edge of a floor:
// the contact normal of an edge leans however the capsule sits, the surface next to it does not.
bool PhysicsWorld::SurfaceBelowIsFloor(ColliderState& cs, Vec3 centre, Vec3 point, float cosSlope) {
    Vec3 out = Vec3{point.x - centre.x, 0, point.z - centre.z}.Normalized() * kEdgeProbeOut;
    Vec3 from = point + out + Vec3::Up() * kEdgeProbeUp;
    RayCallback cb(kAllLayers, &cs.collider->gameObject());
    btVector3 a = Bt(from), b = Bt(from - Vec3::Up() * kEdgeProbeDepth);
    if (reaching_) {
        btVector3 lo = a, hi = a;
        lo.setMin(b);
        hi.setMax(b);
        Reach(lo, hi);
    }
    world_.rayTest(a, b, cb);
    return cb.best && V(cb.normal).Normalized().y >= cosSlope;
}

Vec3 PhysicsWorld::Depenetrate(ColliderState& cs, Vec3 pos) {
    for (int i = 0; i < kDepenetrateIterations; ++i) {
        cs.object->setWorldTransform(Translation(pos));
        if (reaching_) ReachCapsule(cs, pos, pos);
        PenetrationCallback cb(cs.object.get(), &cs.collider->gameObject());
        {
            btVector3 mn, mx;
            cs.shape->getAabb(cs.object->getWorldTransform(), mn, mx);
            ApartFromCharacters apart(broadphase_, LeavesApartFromCharacters(),
                                      FixedNearCharacter(cs, mn, mx));
            world_.contactTest(cs.object.get(), cb);
        }
        Vec3 push = V(cb.push);
        float deepest = cb.deepest;
        Vec3 crowdPush;
        const float crowd = CrowdPenetration(cs, pos, crowdPush);
        if (crowd < deepest) {
            deepest = crowd;
            push = crowdPush;
        }
        if (deepest > -kTouch) break;
        pos += push.Normalized() * (-deepest + kSkin);
    }
    return pos;
}

Vec3 PhysicsWorld::Slide(ColliderState& cs, Vec3 pos, Vec3 move, float cosSlope, Phase phase,
                         bool& grounded) {
    const Vec3 original = move;
    for (int i = 0; i < kSlideIterations; ++i) {
        float len = move.Length();
        if (len < kMinMove) break;
        Vec3 dir = move / len;
        SweepResult r = Sweep(cs, pos, pos + move);
        if (!r.hit) {
            pos += move;
            break;
        }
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
    // Set down: onto a plain floor worked out from its box, else by a sweep.
    SweepResult r;
    float distance = 0, top = 0;
    if (down > 0 && FlatFloorBelow(cs, pos, down, distance, top)) {
        r.hit = true;
        r.fraction = distance / down;
        r.normal = up;
        r.point = {pos.x, top, pos.z};
    } else {
        r = Sweep(cs, pos, pos - up * down);
    }
    if (!r.hit) return pos - up * down;
    pos -= up * std::max(0.0f, r.fraction * down - kSkin);
    bool floor = r.normal.y >= cosSlope ||
                 (r.normal.y > 0 && SurfaceBelowIsFloor(cs, pos, r.point, cosSlope));
    grounded = floor && r.point.y - feet <= stepOffset + kSkin;
    return pos;
}

// How far the capsule at `pos` would go straight down, up to `down`, before it touches the flat
// top of a static box below it, at height `top`; true only when nothing else within reach
// reaches higher than that top (the floor a plate lies on, the next floor tile) and no other
// character is in the way down, so that the distance is exact without a sweep. A box turned only
// about the vertical keeps its top level; its top is flat but for the rounded band of its margin
// along the edges.
bool PhysicsWorld::FlatFloorBelow(ColliderState& cs, Vec3 pos, float down, float& distance,
                                  float& top, const Crowd::Block* crowd) {
    btVector3 boundsMin, boundsMax;
    FloorBounds(cs, pos, down, boundsMin, boundsMax);
    if (reaching_) Reach(boundsMin, boundsMax);
    // What the box test of the broadphase would find, in its order: the loose leaves, then the
    // fixed ones, each with its top.
    const std::vector<btDbvtProxy*>* loose = LeavesApartFromCharacters();
    const std::vector<btDbvtProxy*>* fixed = FixedNearCharacter(cs, boundsMin, boundsMax);
    std::vector<std::pair<const btCollisionObject*, btScalar>>& found = floorFound_;
    found.clear();
    if (loose) {
        const CapsuleFilter filter{cs.object.get(), &cs.collider->gameObject()};
        const btDbvtVolume bounds = btDbvtVolume::FromMM(boundsMin, boundsMax);
        for (btDbvtProxy* proxy : *loose)
            if (Intersect(proxy->leaf->volume, bounds) && filter.Wants(proxy)) {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                found.emplace_back(o, TopOf(o));
            }
        const std::vector<btScalar>& tops = FixedInfo(cs).tops;
        for (size_t i = 0; i < fixed->size(); ++i) {
            btDbvtProxy* proxy = (*fixed)[i];
            if (Intersect(proxy->leaf->volume, bounds) && filter.Wants(proxy))
                found.emplace_back(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                                   tops[i]);
        }
    } else {
        BoundsCallback cb(cs.object.get(), &cs.collider->gameObject());
        {
            ApartFromCharacters apart(broadphase_, nullptr, fixed);
            broadphase_.aabbTest(boundsMin, boundsMax, cb);
        }
        for (const btCollisionObject* o : cb.found)
            found.emplace_back(o, TopOf(o));
    }
    return FlatFloorAmongFound(cs, pos, down, distance, top, crowd);
}

bool PhysicsWorld::FlatFloorAmongFound(ColliderState& cs, Vec3 pos, float down, float& distance,
                                       float& top, const Crowd::Block* crowd) {
    const std::vector<std::pair<const btCollisionObject*, btScalar>>& found = floorFound_;
    if (found.empty()) return false;
    // Another character the capsule would meet on the way down stops it first (one standing
    // beside it does not).
    SweepResult crowdHit;
    const Vec3 lowest = pos - Vec3::Up() * down;
    if (reaching_) ReachCapsule(cs, pos, lowest);
    SweepCrowd(cs, pos, lowest, -std::numeric_limits<float>::infinity(), crowdHit, crowd);
    if (crowdHit.hit) return false;
    // The floor is what reaches highest; the others must lie no higher than its top.
    const btCollisionObject* o = nullptr;
    btScalar highest = -std::numeric_limits<btScalar>::infinity();
    for (const auto& [f, fTop] : found)
        if (fTop > highest) {
            highest = fTop;
            o = f;
        }
    const btCollisionShape* s = o->getCollisionShape();
    if (!o->isStaticObject() || s->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btTransform& t = o->getWorldTransform();
    const btMatrix3x3& basis = t.getBasis();
    if (std::fabs(basis[1][1] - 1) > kLevelTolerance) return false;
    auto* box = static_cast<const btBoxShape*>(s);
    const btVector3 h = box->getHalfExtentsWithMargin();
    const float flat = box->getMargin();
    const btVector3 local = basis.transpose() * (Bt(pos) - t.getOrigin());
    if (std::fabs(local.x()) > h.x() - flat || std::fabs(local.z()) > h.z() - flat) return false;
    const float face = t.getOrigin().y() + h.y();
    for (const auto& [f, fTop] : found)
        if (f != o && fTop > face) return false;
    const float gap = BottomAt(cs, pos.y) - face;
    if (gap < -kTouch || gap > down) return false;
    distance = std::max(gap, 0.0f);
    top = face;
    return true;
}

// Walking on flat ground, the common case: one level sweep and a short probe for the floor at
// the end, with the same result as the full walk. False, with nothing done, when the sweep meets
// something or the probe finds no plain floor: the full walk (step up, slide) runs then.
bool PhysicsWorld::WalkOnFloor(ColliderState& cs, Vec3 pos, Vec3 displacement, float cosSlope,
                               Vec3& end) {
    const Vec3 horizontal{displacement.x, 0, displacement.z};
    const float down = -displacement.y;
    // The other characters round the walk, looked up once: the cells round the level sweep
    // hold those round the look down from its end.
    btVector3 mn, mx;
    const Vec3 level = pos + horizontal;
    CrowdBox(cs, pos, level, mn, mx);
    // Only those standing near enough on the ground to touch the capsule at the start or the
    // end of the level sweep can stop the walk (each test still makes its own, finer choice).
    const float flatMove = std::sqrt(horizontal.x * horizontal.x + horizontal.z * horizontal.z);
    auto near = [&](const ColliderState& other) {
        if (&other == &cs) return false;
        const btVector3& o = other.object->getWorldTransform().getOrigin();
        const float radii = cs.uprightRadius + other.uprightRadius + kCrowdSlack + kCrowdMargin;
        const float sx = pos.x - o.x(), sz = pos.z - o.z(), start = radii + flatMove;
        const float ex = level.x - o.x(), ez = level.z - o.z();
        return sx * sx + sz * sz <= start * start || ex * ex + ez * ez <= radii * radii;
    };
    const Crowd::Block* crowd = crowd_.Gather(mn, mx, walkCrowd_, near) ? &walkCrowd_ : nullptr;
    float distance = 0;
    if (!ClearWalk(cs, pos, level, down, crowd, distance)) {
        if (Sweep(cs, pos, level, crowd).hit) return false;
        float top = 0;
        if (!FlatFloorBelow(cs, level, down, distance, top, crowd)) {
            SweepResult r = Sweep(cs, level, level - Vec3::Up() * down, crowd);
            if (!r.hit || r.normal.y < cosSlope) return false;
            distance = r.fraction * down;
        }
    }
    // The full walk sets the capsule down from above, so it ends the skin's width over the
    // floor, a hair higher when it stood closer; closer than that is left to it.
    if (distance < kSkin - kSkinTolerance) return false;
    end = level - Vec3::Up() * (distance - kSkin);
    return true;
}

// What Sweep and FlatFloorBelow find for a walk, from what FixedInfo keeps of the fixed leaves
// round the character, while nothing else but other characters is near: none of those leaves
// that the sweep may meet lies in its box, and the floor test's leaves are those in its box.
bool PhysicsWorld::ClearWalk(ColliderState& cs, Vec3 from, Vec3 to, float down,
                             const Crowd::Block* crowd, float& distance) {
    const Vec3 d = to - from;
    if (reaching_ || d.y != 0 || d.SqrLength() < kMinSweep * kMinSweep) return false;
    const std::vector<btDbvtProxy*>* loose = LeavesApartFromCharacters();
    if (!loose || !loose->empty()) return false;
    btVector3 sweptMin, sweptMax, floorMin, floorMax;
    SweptBounds(cs, from, to, sweptMin, sweptMax);
    FloorBounds(cs, to, down, floorMin, floorMax);
    // Both boxes among the leaves kept: neither query would gather them again.
    if (!FixedNearCovers(cs, sweptMin, sweptMax) || !FixedNearCovers(cs, floorMin, floorMax))
        return false;
    const FixedNear& near = FixedInfo(cs);
    const float below = BottomAt(cs, from.y) - kTouch;
    const btVector3 slack(kNearSlack, kNearSlack, kNearSlack);
    const btDbvtVolume swept = btDbvtVolume::FromMM(sweptMin - slack, sweptMax + slack);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(floorMin, floorMax);
    floorFound_.clear();
    for (size_t i = 0; i < near.leaves.size(); ++i) {
        if (!near.meets[i]) continue;
        const btDbvtVolume& v = near.leaves[i]->leaf->volume;
        if (near.tops[i] >= below && Intersect(v, swept)) return false;  // left to the sweep
        if (Intersect(v, bounds))
            floorFound_.emplace_back(
                static_cast<const btCollisionObject*>(near.leaves[i]->m_clientObject),
                near.tops[i]);
    }
    SweepResult r;
    SweepCrowd(cs, from, to, below, r, crowd);
    float top = 0;
    return !r.hit && FlatFloorAmongFound(cs, to, down, distance, top, crowd);
}

void PhysicsWorld::Reach(const btVector3& mn, const btVector3& mx) {
    reachMin_.setMin(mn);
    reachMax_.setMax(mx);
}

void PhysicsWorld::ReachCapsule(const ColliderState& cs, Vec3 from, Vec3 to) {
    btVector3 mn, mx, mn2, mx2;
    UprightBounds(cs, from, mn, mx);
    UprightBounds(cs, to, mn2, mx2);
    mn.setMin(mn2);
    mx.setMax(mx2);
    Reach(mn, mx);
}

// The collision objects whose bounds overlap the box, but for the character's own, by object.
void PhysicsWorld::Near(const ColliderState& cs, btVector3 mn, btVector3 mx,
                        std::vector<MoveMemo::Near>& out) {
    struct Gather : btBroadphaseAabbCallback {
        const btCollisionObject* self;
        std::vector<MoveMemo::Near>* out;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const ColliderState* state = OwnShapeState(proxy);
            if (o != self && !(state && state->isCharacter()))
                out->push_back({o, o->getCollisionShape(), o->getWorldTransform()});
            return true;
        }
    } gather;
    gather.self = cs.object.get();
    gather.out = &out;
    out.clear();
    {
        ApartFromCharacters apart(broadphase_, LeavesApartFromCharacters(),
                                  FixedNearCharacter(const_cast<ColliderState&>(cs), mn, mx));
        broadphase_.aabbTest(mn, mx, gather);
    }
    const btVector3 around(crowd_.maxRadius(), 0, crowd_.maxRadius());
    crowd_.ForEachNear(mn - around, mx + around, [&](const ColliderState& other) {
        if (&other == &cs) return;
        btVector3 omn, omx;
        other.object->getCollisionShape()->getAabb(other.object->getWorldTransform(), omn, omx);
        if (TestAabbAgainstAabb2(mn, mx, omn, omx))
            out.push_back({other.object.get(), other.object->getCollisionShape(),
                           other.object->getWorldTransform()});
    });
    std::sort(out.begin(), out.end());
}

// Whether the memo's surroundings are as they were: the same colliders within its reach, none
// moved, changed shape or came or went since.
bool PhysicsWorld::Recall(const ColliderState& cs, const MoveMemo& m) {
    if (m.revision != revision_) return false;
    std::vector<MoveMemo::Near>& now = recallNear_;
    Near(cs, m.reachMin, m.reachMax, now);
    if (now.size() != m.near.size()) return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].object != m.near[i].object || now[i].shape != m.near[i].shape ||
            !(now[i].pose == m.near[i].pose))
            return false;
    return true;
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
    // The capsule is placed anew when its Transform has moved it since; a turn that leaves the
    // upright capsule where it stands changes nothing it meets (the move's end records it).
    const Transform& before = ch.transform();
    if (!(OwnPose(*cs, before.position(), before.rotation()).getOrigin() ==
          cs->object->getWorldTransform().getOrigin()))
        UpdateOwnPose(*cs);
    const Vec3 start = V(cs->object->getWorldTransform().getOrigin());
    if (!(cs->cosSlopeOf == ch.slopeLimit)) {
        cs->cosSlopeOf = ch.slopeLimit;
        cs->cosSlope = std::max(
            std::cos(std::clamp(ch.slopeLimit, 0.0f, kMaxSlopeLimit) * kDeg2Rad), kMinCosSlope);
    }
    const float cosSlope = cs->cosSlope;

    bool grounded = false;
    // Walking on the ground passes over steps; a try that does not end on a floor within the
    // step offset (a wall, a slope too steep, a ledge) is done again without the lift.
    bool step = ch.grounded_ && ch.stepOffset > 0 &&
                Vec3{displacement.x, 0, displacement.z}.Length() > kMinMove;
    const bool atMoveEnd = start == cs->moveEnd;
    MoveMemo* memo = cs->memo.get();
    Vec3 end;
    if (memo && memo->start == start && memo->displacement == displacement &&
        memo->stepOffset == ch.stepOffset && memo->slopeLimit == ch.slopeLimit &&
        memo->wasGrounded == ch.grounded_ && memo->atMoveEnd == atMoveEnd && Recall(*cs, *memo)) {
        end = memo->end;
        grounded = memo->grounded;
    } else {
        reachMin_ = btVector3(1, 1, 1) * std::numeric_limits<btScalar>::infinity();
        reachMax_ = -reachMin_;
        // Where the last move stood it on a floor nothing has moved it since, so it is clear of
        // everything: a walk with gravity needs no push out first.
        const bool onFloor = step && displacement.y < 0 && atMoveEnd;
        if (onFloor && WalkOnFloor(*cs, start, displacement, cosSlope, end)) {
            grounded = true;
            // The memo no longer tells the last move; it is kept to be filled again.
            if (memo) memo->revision = ~uint64_t{0};
        } else {
            // What the short way looked at (a level sweep and the floor below its end) decided
            // against it: that is part of the full walk's reach.
            if (onFloor) {
                const Vec3 level = start + Vec3{displacement.x, 0, displacement.z};
                ReachCapsule(*cs, start, level);
                ReachCapsule(*cs, level, level + Vec3{0, displacement.y, 0});
            }
            reaching_ = true;
            Vec3 pos = Depenetrate(*cs, start);
            const float snap = ch.grounded_ ? kGroundSnap : 0;
            end = Walk(*cs, pos, displacement, step ? ch.stepOffset : 0, cosSlope, snap, grounded);
            if (step && !grounded) end = Walk(*cs, pos, displacement, 0, cosSlope, snap, grounded);
            reaching_ = false;
            // The full walk is the dear one: remember it for a repeat.
            if (!memo) {
                cs->memo = std::make_unique<MoveMemo>();
                memo = cs->memo.get();
            }
            memo->start = start;
            memo->displacement = displacement;
            memo->stepOffset = ch.stepOffset;
            memo->slopeLimit = ch.slopeLimit;
            memo->wasGrounded = ch.grounded_;
            memo->atMoveEnd = atMoveEnd;
            memo->revision = revision_;
            const btVector3 margin(kReachMargin, kReachMargin, kReachMargin);
            memo->reachMin = reachMin_ - margin;
            memo->reachMax = reachMax_ + margin;
            Near(*cs, memo->reachMin, memo->reachMax, memo->near);
            memo->end = end;
            memo->grounded = grounded;
        }
    }

    Vec3 delta = end - start;
    Transform& t = ch.transform();
    t.SetPosition(t.position() + delta);
    cs->seen.Forget();  // place it again
    UpdateOwnPose(*cs);
    cs->moveEnd = V(cs->object->getWorldTransform().getOrigin());
    ch.grounded_ = grounded;
    float dt = Time::deltaTime();
    ch.velocity_ = dt > 0 ? delta / dt : Vec3{};
}

void CharacterBody::Move(Vec3 displacement) {
    PhysicsWorld::Get().Move(*this, displacement);
}

}  // namespace eng
