// The exact ray tests of boxes, balls and capsules (see engine/detail/exact_rays.h).
#include "engine/detail/exact_rays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/detail/physics_world.h"

namespace eng::detail {

namespace {

// The library stops once within a centimetre of the surface: its hit lies no nearer the start
// than where the ray comes within this of the shape.
constexpr double kStop = 0.015;
// A ray that starts this near the surface, or comes no deeper into the shape or no nearer to it
// than this, may go either way.
constexpr double kSure = 0.02;
// Metres the library's hit may lie past the exact entry, from its rounding.
constexpr double kSlack = 1e-3;
// A long ray may be reported hitting a ball or capsule it passes well outside of (tens of
// centimetres off, on a ray of a hundred metres): a miss is certain only farther off than this
// share of the ray's length, beyond the margin.
constexpr double kLongRayShare = 0.01;
constexpr double kNever = std::numeric_limits<double>::infinity();

struct D3 {
    double x, y, z;
    D3 operator+(D3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(D3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double k) const { return {x * k, y * k, z * k}; }
    double Dot(D3 o) const { return x * o.x + y * o.y + z * o.z; }
};

// The first fraction in [0, 1] at which a + t d comes within `r` of the point c, for a start
// farther than that.
double BallEntry(D3 a, D3 d, D3 c, double r) {
    const D3 oc = a - c;
    const double A = d.Dot(d), B = oc.Dot(d), C = oc.Dot(oc) - r * r;
    const double disc = B * B - A * C;
    if (disc < 0 || A <= 0) return kNever;
    const double t = (-B - std::sqrt(disc)) / A;
    return t >= 0 && t <= 1 ? t : kNever;
}

// A segment a + t d, t in [0, 1], against capsules about the segment from (0, -h, 0) to
// (0, h, 0): the terms of the infinite cylinder's quadratic are the same for every radius.
struct CapsuleRay {
    D3 a, d;
    double h;
    double A, B, C0;
    CapsuleRay(D3 a, D3 d, double h)
        : a(a),
          d(d),
          h(h),
          A(d.x * d.x + d.z * d.z),
          B(a.x * d.x + a.z * d.z),
          C0(a.x * a.x + a.z * a.z) {}
    // Where it first comes within `r` of the segment, for a start farther than that. A capsule
    // lies in its infinite cylinder, and so do its end balls: a ray enters the capsule where it
    // enters the cylinder, if that is beside the segment, else through the ball on that side.
    double Entry(double r) const {
        const double C = C0 - r * r;
        double side = a.y;  // which end ball, for a start inside the cylinder
        if (C > 0) {
            if (A <= 1e-18) return kNever;  // along the axis, outside the cylinder
            const double disc = B * B - A * C;
            if (disc < 0) return kNever;
            const double t = (-B - std::sqrt(disc)) / A;
            if (t < 0 || t > 1) return kNever;
            side = a.y + t * d.y;
            if (side >= -h && side <= h) return t;
        }
        return BallEntry(a, d, {0, side > 0 ? h : -h, 0}, r);
    }
};

// Where the segment a + t d, t in [0, 1], enters the box of half extents e (0 when it starts in
// it); false when it misses the box.
bool SlabEntry(D3 a, D3 d, D3 e, double& entry) {
    double lo = 0, hi = 1;
    const double from[3] = {a.x, a.y, a.z}, step[3] = {d.x, d.y, d.z}, half[3] = {e.x, e.y, e.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(step[i]) < 1e-15) {
            if (std::fabs(from[i]) > half[i]) return false;
            continue;
        }
        double t0 = (-half[i] - from[i]) / step[i], t1 = (half[i] - from[i]) / step[i];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    entry = lo;
    return true;
}

double BoxDistance(D3 p, D3 e) {
    const D3 q{std::fabs(p.x) - e.x, std::fabs(p.y) - e.y, std::fabs(p.z) - e.z};
    const D3 out{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
    return std::sqrt(out.Dot(out)) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0);
}

// A certain hit, the library's fraction within lo and hi (when `bounds`; else not worked out).
RayBracket Hit(double lo, double hi, double length, bool bounds) {
    RayBracket b;
    if (!bounds) {
        // It goes the margin deep before its end, so the library's hit cannot fall beyond it.
        b.kind = RayBracket::Kind::Hit;
        b.hi = 1;
        return b;
    }
    hi += kSlack / length;
    // A hit at the very end of the ray may fall beyond it.
    if (!(hi < 1) || !(lo <= hi)) return b;
    b.kind = RayBracket::Kind::Hit;
    b.lo = std::max(0.0, lo);
    b.hi = hi;
    return b;
}

}  // namespace

// The segment a + t d against the capsule of radius r about (0, -h, 0)-(0, h, 0).
static inline RayBracket CapsuleBracket(D3 a, D3 d, double r, double h, double length,
                                        bool bounds) {
    RayBracket unsure, miss;
    miss.kind = RayBracket::Kind::Miss;
    const D3 axis{0, std::clamp(a.y, -h, h), 0};
    const D3 off = a - axis;
    // The start's distance from the segment, squared, against the margins about the radius.
    const double start2 = off.Dot(off);
    if (!(r > kSure)) return unsure;
    if (start2 < (r - kSure) * (r - kSure)) return miss;
    if (!(start2 > (r + kSure) * (r + kSure))) return unsure;
    const CapsuleRay ray(a, d, h);
    // Deep in: into the capsule shrunk by the margin; else near it, or wide of it.
    if (ray.Entry(r - kSure) == kNever) {
        const double wide = r + kSure + kLongRayShare * std::sqrt(d.Dot(d));
        return start2 > wide * wide && ray.Entry(wide) == kNever ? miss : unsure;
    }
    if (!bounds) return Hit(0, 1, length, false);
    const double entry = ray.Entry(r), near = ray.Entry(r + kStop);
    if (entry == kNever || near == kNever) return unsure;
    return Hit(near, entry, length, true);
}

// The exact test, inlined where the ray queries call it.
static inline RayBracket Bracket(const RayShape& shape, D3 a, D3 b, bool bounds) {
    using Kind = RayBracket::Kind;
    const D3 d = b - a;
    const double length2 = d.Dot(d);
    RayBracket unsure;
    if (!(length2 > 1e-12)) return unsure;
    const double length = bounds ? std::sqrt(length2) : 0;
    RayBracket miss;
    miss.kind = Kind::Miss;
    if (shape.kind == RayShape::Kind::Box) {
        const D3 e{shape.half[0], shape.half[1], shape.half[2]};
        const double start = BoxDistance(a, e);
        // The library never reports a ray that starts inside.
        if (start < -kSure) return miss;
        if (!(start > kSure)) return unsure;
        // A ray that passes a box is left to the library: it reports a hit on some rays that
        // pass a box's edge or face at a slant, even tens of centimetres away. A certain hit
        // goes deep in, through the box shrunk by the margin.
        const D3 shrunk{e.x - kSure, e.y - kSure, e.z - kSure};
        double deep = 0, entry = 1, near = 0;
        if (shrunk.x <= 0 || shrunk.y <= 0 || shrunk.z <= 0 || !SlabEntry(a, d, shrunk, deep))
            return unsure;
        if (bounds && (!SlabEntry(a, d, e, entry) ||
                       !SlabEntry(a, d, {e.x + kStop, e.y + kStop, e.z + kStop}, near)))
            return unsure;
        return Hit(near, entry, length, bounds);
    }
    // A ball is a capsule with no segment.
    const double h = shape.kind == RayShape::Kind::Capsule ? shape.halfSegment : 0;
    return CapsuleBracket(a, d, shape.radius, h, length, bounds);
}

RayBracket BracketRay(const RayShape& shape, const double from[3], const double to[3],
                      bool bounds) {
    return Bracket(shape, {from[0], from[1], from[2]}, {to[0], to[1], to[2]}, bounds);
}

static bool RayShapeOf(const btCollisionShape& s, RayShape& out) {
    switch (s.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 e = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
            out.kind = RayShape::Kind::Box;
            for (int i = 0; i < 3; ++i)
                out.half[i] = e[i];
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            out.kind = RayShape::Kind::Ball;
            out.radius = static_cast<const btSphereShape&>(s).getRadius();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(s);
            if (c.getUpAxis() != 1) return false;
            out.kind = RayShape::Kind::Capsule;
            out.radius = c.getRadius();
            out.halfSegment = c.getHalfHeight();
            return true;
        }
        default:
            return false;
    }
}

RayBracket BracketRay(const btCollisionObject& o, const btVector3& from, const btVector3& to,
                      bool bounds) {
    // Into the shape's frame: about its origin, by the transpose of its basis (none for an
    // upright character, whose basis is the identity).
    const btTransform& pose = o.getWorldTransform();
    const btMatrix3x3& m = pose.getBasis();
    const btVector3& c = pose.getOrigin();
    D3 a{double(from.x()) - c.x(), double(from.y()) - c.y(), double(from.z()) - c.z()};
    D3 b{double(to.x()) - c.x(), double(to.y()) - c.y(), double(to.z()) - c.z()};
    const bool upright = m[0][0] == 1 && m[1][1] == 1 && m[2][2] == 1;
    const btCollisionShape& s = *o.getCollisionShape();
    // The lone candidate of most lines of sight, a character: straight to its capsule.
    if (!bounds && upright && s.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& capsule = static_cast<const btCapsuleShape&>(s);
        const D3 d = b - a;
        if (capsule.getUpAxis() == 1 && d.Dot(d) > 1e-12)
            return CapsuleBracket(a, d, capsule.getRadius(), capsule.getHalfHeight(), 0, false);
    }
    RayShape shape;
    if (!RayShapeOf(s, shape)) return {};
    if (!upright) {
        auto local = [&m](D3 p) {
            return D3{m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z,
                      m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z,
                      m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z};
        };
        a = local(a);
        b = local(b);
    }
    return Bracket(shape, a, b, bounds);
}

namespace {

// A collision object with the shape, for the tests' side-by-side checks.
struct Placed {
    std::unique_ptr<btConvexShape> shape;
    btCollisionObject object;
    Placed(const RayShape& s, Vec3 position, Quat rotation) {
        switch (s.kind) {
            case RayShape::Kind::Box:
                shape = std::make_unique<btBoxShape>(btVector3(static_cast<btScalar>(s.half[0]),
                                                               static_cast<btScalar>(s.half[1]),
                                                               static_cast<btScalar>(s.half[2])));
                break;
            case RayShape::Kind::Ball:
                shape = std::make_unique<btSphereShape>(static_cast<btScalar>(s.radius));
                break;
            case RayShape::Kind::Capsule:
                shape = std::make_unique<btCapsuleShape>(static_cast<btScalar>(s.radius),
                                                         static_cast<btScalar>(2 * s.halfSegment));
                break;
        }
        object.setCollisionShape(shape.get());
        object.setWorldTransform(btTransform(Bt(rotation), Bt(position)));
    }
};

}  // namespace

RayBracket BracketRayAt(const RayShape& shape, Vec3 position, Quat rotation, Vec3 from, Vec3 to,
                        bool bounds) {
    Placed placed(shape, position, rotation);
    return BracketRay(placed.object, Bt(from), Bt(to), bounds);
}

bool LibraryRayAt(const RayShape& shape, Vec3 position, Quat rotation, Vec3 from, Vec3 to,
                  float& fraction) {
    Placed placed(shape, position, rotation);
    btCollisionWorld::ClosestRayResultCallback cb(Bt(from), Bt(to));
    btCollisionWorld::rayTestSingle(Translation(from), Translation(to), &placed.object,
                                    placed.shape.get(), placed.object.getWorldTransform(), cb);
    fraction = cb.m_closestHitFraction;
    return cb.hasHit();
}

}  // namespace eng::detail
