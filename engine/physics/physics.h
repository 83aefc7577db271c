// Rigid bodies, colliders, triggers and queries. The simulation underneath is private to the
// engine: game code sees only these components and functions.
//
// Layers 0 to 31: 0 default, 2 ignored by ray casts, 11 the player, 13 characters. A layer mask
// has bit n set for layer n.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {

class Rigidbody;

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
    void Fields(FieldMap& f) override {
        f("isTrigger", isTrigger);
        f("center", center);
    }
    // The Rigidbody on this object or a parent, if any.
    Rigidbody* attachedRigidbody() const;
    // The point on or in the collider nearest to `p`.
    Vec3 ClosestPoint(Vec3 p) const;
};

class BoxCollider : public Collider {
public:
    Vec3 size = Vec3::One();
    void Fields(FieldMap& f) override {
        Collider::Fields(f);
        f("size", size);
    }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    void Fields(FieldMap& f) override {
        Collider::Fields(f);
        f("radius", radius);
    }
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;  // end to end, along the object's up axis
    void Fields(FieldMap& f) override {
        Collider::Fields(f);
        f("radius", radius);
        f("height", height);
    }
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// A simulated body: the object's colliders move with it.
class Rigidbody : public Component {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;
    void Fields(FieldMap& f) override {
        f("mass", mass);
        f("isKinematic", isKinematic);
        f("useGravity", useGravity);
        f("drag", drag);
    }
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    void SetMass(float m);
    void SetKinematic(bool k);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // The push of a blast at `centre`: strength falling off linearly to 0 at `radius`, measured
    // to the nearest point of the body; `upwards` lifts the push as if the centre were that much
    // lower. Nothing happens outside the radius.
    void AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    bool isSleeping() const;
};

// A capsule moved by displacements that slides along what it hits and stands on floors.
class CharacterBody : public Component {
public:
    float height = 2;
    float radius = 0.4f;
    Vec3 center{0, 1, 0};
    float stepOffset = 0.3f;
    void Fields(FieldMap& f) override {
        f("height", height);
        f("radius", radius);
        f("center", center);
        f("stepOffset", stepOffset);
    }
    // Moves by `displacement` now, colliding with solid colliders; sets the grounded flag.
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

class Physics {
public:
    static Vec3 gravity() { return {0, -9.81f, 0}; }
    // The first collider hit along the ray, within `maxDistance`, on the layers of `mask`.
    // Triggers are not hit.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                        uint32_t mask = kDefaultRaycastLayers);
    // Every collider whose shape touches the sphere, on the layers of `mask`, in a fixed order.
    static std::vector<Collider*> OverlapSphere(Vec3 centre, float radius,
                                                uint32_t mask = kAllLayers,
                                                bool ignoreTriggers = false);
};

}  // namespace eng
