// The collider and rigid body components: they join and leave the physics world with their
// enabled state and forward their operations to it.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "engine/detail/physics_world.h"
#include "engine/log.h"
#include "engine/registry.h"

namespace eng {

// Collider and body components hand their lifetime to one physics world: they get a serial when
// created, join when enabled, and leave when disabled or, if they still hold state, when
// destroyed. Closest points are worked out from the transform and the shape's own fields, without
// asking the simulation. Calls that change a body's motion first ask the world for its ready state
// and do without the simulation if there is none. The range checks at the end test a component's
// numbers and give the first one that is out of bounds.
BRASTION_COMPONENT(BoxCollider)
BRASTION_COMPONENT(SphereCollider)
BRASTION_COMPONENT(CapsuleCollider)
BRASTION_COMPONENT(Rigidbody)
BRASTION_COMPONENT(CharacterBody)

namespace {

// The point of segment ab nearest to p.
Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    Vec3 ab = b - a;
    float len2 = ab.SqrLength();
    // A segment of no length would divide by zero, so t stays 0 and the answer is a. For a =
    // (0,0,0), b = (0,2,0), p = (1,3,0), t is 6 / 4, clamped to 1, which gives b.
    float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// The point of a ball around c nearest to p.
Vec3 ClosestOnBall(Vec3 c, float r, Vec3 p) {
    Vec3 d = p - c;
    float len = d.Length();
    // A point inside is its own answer. For r = 2 and p 5 away from c, d is scaled by 0.4 and ends
    // on the surface.
    return len <= r ? p : c + d * (r / len);
}

}  // namespace

void Collider::Created() {
    // Zero stands for no serial yet; one already given is kept.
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
    // Once placed, the answer is the body the world attached it to, or null; before that the
    // hierarchy is searched.
    if (state_ && state_->placed) return state_->body ? state_->body->rb : nullptr;
    return gameObject().GetComponentInParent<Rigidbody>();
}

// Reads the live transform, not state_, so it also answers for a collider that is not in the
// world.
Vec3 Collider::ClosestPoint(Vec3 p) const {
    const Transform& t = transform();
    Vec3 scale = t.lossyScale(), s = Abs(scale);
    Quat rot = t.rotation();
    // The offset takes the signed scale, so a mirrored object mirrors its centre; the sizes below
    // take the absolute scale.
    Vec3 c = t.position() + rot * Scale(scale, center);
    if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
        // The half extents must not be negative, as std::clamp needs its low bound at or below its
        // high one. Size 2 at scale 3 gives 3, so a local x of 5 becomes 3.
        Vec3 h = Scale(Abs(box->size), s) * 0.5f;
        Vec3 l = rot.Inverse() * (p - c);
        Vec3 clamped{std::clamp(l.x, -h.x, h.x), std::clamp(l.y, -h.y, h.y),
                     std::clamp(l.z, -h.z, h.z)};
        return c + rot * clamped;
    }
    // The ball stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1,
    // 2, 3) becomes 1.5.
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
        // A character's capsule stands upright however its object is turned; only its centre
        // offset follows the rotation.
        axis = Vec3::Up();
    } else {
        return c;
    }
    float r = std::fabs(radius) * std::max(s.x, s.z);
    // The height includes both round ends. Height 2 and radius 0.5 at scale 1 leave a half segment
    // of 0.5; a height below the diameter leaves 0, which is a ball.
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
    // A kinematic body ignores the new velocity.
    if (!bs || bs->kinematic) return;
    bs->body->setLinearVelocity(Bt(v));
    // Setting a velocity does not wake a sleeping body, so it is woken here.
    bs->body->activate(true);
}

void Rigidbody::SetMass(float m) {
    // Stored first, so the value is kept even when there is no ready body to apply it to.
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
    // A radius of 0 or less means no limit and no falloff. With force 100, radius 10 and distance
    // 4, the falloff is 0.6 and the push 60.
    if (radius > 0) {
        float distance = w.DistanceToBody(*bs, centre);
        // Past the radius the falloff would turn negative and pull the body inwards.
        if (distance >= radius) return;
        falloff = 1 - distance / radius;
    }
    // The centre of mass where the object is now, also when game code has just moved it.
    const Transform& t = transform();
    Vec3 com = t.position() + t.rotation() * V(bs->principal.getOrigin());
    // Lowering the centre tilts the push upwards; the falloff above still uses the true centre.
    Vec3 from = centre - Vec3::Up() * upwardsModifier;
    Vec3 dir = (com - from).Normalized();
    if (dir.SqrLength() == 0) return;
    w.AddForce(*bs, dir * (force * falloff), mode);
}

bool Rigidbody::isSleeping() const {
    // Bodies outside the world and kinematic ones never count as asleep.
    return state_ && state_->inWorld && !state_->kinematic &&
           state_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace eng

namespace eng {

namespace {

std::string Show(float v) {
    return FormatNumber(v);
}

// One number's checks, in the order a reader would give the reason.
struct Checker {
    std::string* why;
    bool ok = true;

    bool Fail(const char* field, const std::string& reason) {
        // Only the first failure is written, so later checks can run on without replacing the
        // reason. A null why leaves just the result in ok.
        if (ok && why) *why = std::string(field) + ": " + reason;
        ok = false;
        return false;
    }
    bool Finite(const char* field, float v) {
        return std::isfinite(v) || Fail(field, "not a finite number");
    }
    // Finite and at most `bound` either way.
    bool Within(const char* field, float v, float bound) {
        if (!Finite(field, v)) return false;
        return std::abs(v) <= bound ||
               Fail(field, Show(v) + " is beyond " + Show(bound) + " either way");
    }
    // Finite, above 0 (or at least 0) and at most `bound`.
    bool Positive(const char* field, float v, float bound, bool zeroToo = false) {
        // Tested first so that NaN and infinity get their own reason instead of a misleading one
        // about the bound.
        if (!Finite(field, v)) return false;
        if (v < 0 || (v == 0 && !zeroToo))
            return Fail(field, Show(v) + (zeroToo ? " is below 0" : " is not above 0"));
        return v <= bound || Fail(field, Show(v) + " is above " + Show(bound));
    }
    bool Within(const char* field, Vec3 v, float bound) {
        return Within(field, v.x, bound) && Within(field, v.y, bound) && Within(field, v.z, bound);
    }
    bool Positive(const char* field, Vec3 v, float bound) {
        return Positive(field, v.x, bound) && Positive(field, v.y, bound) &&
               Positive(field, v.z, bound);
    }
};

// A mass or a drag no game object comes near.
constexpr float kMostMass = 1e6f, kMostDrag = 1e4f;

}  // namespace

bool Physics::NumbersInRange(const Component& c, std::string* why) {
    // Every matching check below runs, and k remembers whether one failed; a component that
    // matches none of the casts passes.
    Checker k{why};
    const float bound = kWorldBound;
    if (auto* col = dynamic_cast<const Collider*>(&c)) k.Within("center", col->center, bound);
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) k.Positive("size", box->size, bound);
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c))
        k.Positive("radius", sphere->radius, bound);
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        k.Positive("radius", capsule->radius, bound);
        k.Positive("height", capsule->height, bound);
    }
    if (auto* body = dynamic_cast<const CharacterBody*>(&c)) {
        k.Positive("height", body->height, bound);
        k.Positive("radius", body->radius, bound);
        k.Positive("stepOffset", body->stepOffset, bound, true);
        k.Positive("slopeLimit", body->slopeLimit, 90, true);
    }
    if (auto* rb = dynamic_cast<const Rigidbody*>(&c)) {
        k.Positive("mass", rb->mass, kMostMass, true);
        k.Positive("drag", rb->drag, kMostDrag, true);
    }
    return k.ok;
}

// A field named exactly "rotation" may reach a million either way, any other kWorldBound, so a
// rotation of 720 passes without being wrapped.
bool Physics::TransformInRange(const char* field, Vec3 v, std::string* why) {
    Checker k{why};
    // Rotations are degrees: any number of whole turns, but not so many that a float loses
    // the degree.
    return k.Within(field, v, std::string_view(field) == "rotation" ? 1e6f : kWorldBound);
}

}  // namespace eng
