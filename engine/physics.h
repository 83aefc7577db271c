// Rigid bodies, colliders, triggers and queries. The simulation underneath is private to the
// engine: game code sees only these components and functions.
//
// Layers 0 to 31: 0 default, 2 ignored by ray casts, 11 the player, 13 characters. A layer mask
// has bit n set for layer n. A character body's layer is read when it is placed and at every
// sync (see below): a ray cast sees a character whose layer changed from then on.
//
// A collider joins the simulation when it becomes active and enabled and leaves it when it is
// disabled, deactivated or destroyed. Without a Rigidbody on its object or a parent it is static
// and follows its Transform if game code moves it; with one it is part of that body. Colliders
// whose Transform (or a parent's) changed, and every character and trigger, are brought up to
// date before every step and before the first query of a frame; Physics::SyncTransforms() does
// it at once. A step costs what moves, not what stands still: a static collider's own fields
// (size, radius, centre, trigger flag) set by hand take effect with its next move or enabling.
//
// Trigger events: a trigger and a collider it touches (solid or trigger) report to each other
// when at least one of them moves with a Rigidbody or is a CharacterBody, never within one
// body. TriggerEnter comes on the first step of a contact, TriggerStay on every step of it (the
// first included, after the enter) and TriggerExit once when it ends, also when one side is
// disabled, deactivated or destroyed. Each hook goes to every active enabled component of the
// one object, with the other's collider. CollisionEnter reports the first step on which two
// solid colliders touch, at least one of them on a dynamic Rigidbody.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderState;
struct BodyState;
}  // namespace detail

constexpr int kLayerDefault = 0;
constexpr int kLayerIgnoreRaycast = 2;
constexpr int kLayerPlayer = 11;
constexpr int kLayerCharacters = 13;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kLayerIgnoreRaycast);

// The shape on an object. A trigger reports contacts and blocks nothing. The body (static,
// or the object's Rigidbody) is made when the collider first becomes active.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center;
    BRASTION_FIELDS(Collider, isTrigger, center)
    // The Rigidbody on this object or a parent, if any.
    Rigidbody* attachedRigidbody() const;
    // The point on or in the collider nearest to `p` (`p` itself when it is inside).
    Vec3 ClosestPoint(Vec3 p) const;

    void Created() override;
    void Enabled() override;
    void Disabled() override;
    ~Collider() override;

private:
    friend class PhysicsWorld;
    uint64_t serial_ = 0;  // creation order: the order of query results and events
    detail::ColliderState* state_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vec3 size = Vec3::One();
    BRASTION_DERIVED_FIELDS(BoxCollider, Collider, size)
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    BRASTION_DERIVED_FIELDS(SphereCollider, Collider, radius)
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;  // end to end, along the object's up axis
    BRASTION_DERIVED_FIELDS(CapsuleCollider, Collider, radius, height)
};

// Force and Acceleration act over the next step (Acceleration ignores the mass); Impulse and
// VelocityChange change the velocity at once (VelocityChange ignores the mass).
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// A simulated body: the solid colliders of its object and of children without a Rigidbody of
// their own move with it. It turns about its centre of mass. A dynamic body writes its pose to
// the Transform after every step; a kinematic one follows its Transform. Fields changed by hand
// take effect at the next step. Forces on a kinematic or inactive body do nothing. A body of
// one collider is swept along its motion, so that it does not pass through thin colliders
// however fast it goes; a body of several colliders is not.
class Rigidbody : public Component {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;
    BRASTION_FIELDS(Rigidbody, mass, isKinematic, useGravity, drag)
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    void SetMass(float m);
    void SetKinematic(bool k);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // The push of a blast at `centre`: strength falling off linearly to 0 at `radius`, measured
    // to the nearest point of the body; `upwards` lifts the push as if the centre were that much
    // lower. Nothing happens outside the radius. The push goes through the centre of mass. A
    // radius of 0 or less pushes at full strength at any distance.
    void AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    bool isSleeping() const;

    void Created() override;
    void Enabled() override;
    void Disabled() override;
    ~Rigidbody() override;

private:
    friend class PhysicsWorld;
    uint64_t serial_ = 0;
    detail::BodyState* state_ = nullptr;
};

// A capsule moved by displacements that slides along what it hits and stands on floors. The
// capsule stays upright whatever the object's rotation; `center` (inherited) is its middle in
// the object's space. It is itself a collider: ray casts, sphere queries and triggers see it,
// and rigid bodies bump into it. It does not collide with colliders of its own object and its
// children.
class CharacterBody : public Collider {
public:
    CharacterBody() { center = {0, 1, 0}; }
    float height = 2;  // end to end
    float radius = 0.4f;
    float stepOffset = 0.3f;  // highest step it walks up
    float slopeLimit = 45;    // steepest floor, in degrees, that it stands on
    BRASTION_FIELDS(CharacterBody, height, radius, center, stepOffset, slopeLimit)
    // Moves by `displacement` now, colliding with solid colliders. The grounded flag then says
    // whether the move came down onto a floor no steeper than `slopeLimit`: a move needs a
    // downward part (gravity) to find the floor, except walking from the ground, which sets the
    // capsule down after lifting it over steps. An inactive body does not move.
    void Move(Vec3 displacement);
    bool isGrounded() const { return grounded_; }
    // The velocity of the last move.
    Vec3 velocity() const { return velocity_; }

private:
    bool grounded_ = false;
    Vec3 velocity_;
    friend class PhysicsWorld;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// An explosion: a sphere around its centre on the layers of `mask`. Its own object is left out
// (its children are not).
struct BlastQuery {
    Vec3 centre;
    float radius = 0;
    uint32_t mask = kAllLayers;
    bool ignoreTriggers = true;
    GameObject* source = nullptr;
    // Whether each body needs a clear line from the centre to its pivot (BlastReach::sight).
    bool lineOfSight = false;
};

// One collider an explosion reaches, as its turn comes.
struct BlastReach {
    Collider& collider;  // as the sphere query found it
    GameObject& body;    // the collider's object
    Vec3 pivot;          // the body's position: a blast is measured to it, not to its surface
    float distance;      // from the centre to the pivot
    float share;         // of the blast's full strength: 1 at the centre, 0 at the radius
    // The ray from the centre to the pivot, when the query asks for it: Clear when the first
    // collider it meets is the body's first collider, Blocked when it meets another one first
    // (a wall, or another collider of the body), Missed when it meets nothing.
    enum class Sight { Unchecked, Clear, Blocked, Missed } sight;
};

class Physics {
public:
    static Vec3 gravity() { return {0, -9.81f, 0}; }
    // Who an explosion reaches and how hard, the one computation every blast uses: each
    // collider the sphere touches, in the query's order, handed to `reach` one after the other.
    // Each is looked at when its turn comes, so what an earlier one's damage removed is not
    // reached, and the blast stops once its source is gone. Returns how many colliders the
    // sphere found.
    static size_t Blast(const BlastQuery& q, const std::function<void(const BlastReach&)>& reach);
    // The share of a blast's strength at `distance`: falling linearly from 1 at the centre to 0
    // at the radius.
    static float BlastShare(float distance, float radius);
    // The first collider hit along the ray, within `maxDistance`, on the layers of `mask`.
    // Triggers are not hit, nor a collider the ray starts inside.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                        uint32_t mask = kDefaultRaycastLayers);
    // Whether the first collider the ray hits, as Raycast finds it, is one `target` accepts: a
    // line of sight. Cheaper than Raycast, which also works out where the ray struck.
    static bool FirstHitIs(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                           const std::function<bool(const Collider&)>& target);
    // Every collider whose shape touches the sphere, on the layers of `mask`, in creation order.
    static std::vector<Collider*> OverlapSphere(Vec3 centre, float radius,
                                                uint32_t mask = kAllLayers,
                                                bool ignoreTriggers = false);
    // Reads the poses of colliders moved by game code since the last step, for queries that
    // follow such a move in the same frame.
    static void SyncTransforms();

    // How far from the origin anything may stand, and how large a size may be, in metres: far
    // beyond any level, well inside what the physics handles.
    static constexpr float kWorldBound = 10000;
    // Whether the numbers of a physics component (a collider's centre and size, a body's mass
    // and drag, a character's dimensions) are ones the physics can take: finite, within the
    // world's bounds, radii and extents positive. False with "field: reason"; true for a
    // component of any other class.
    static bool NumbersInRange(const Component& c, std::string* why);
    // The same for a transform's local position, rotation (degrees) or scale.
    static bool TransformInRange(const char* field, Vec3 v, std::string* why);
};

}  // namespace eng
