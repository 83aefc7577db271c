// Exact ray tests against the convex shapes colliders are made of (boxes, balls, capsules), and
// where they place the physics library's own answer. The library casts a point along the ray step
// by step and stops once it is within a centimetre of the shape, so it reports a hit a little
// short of the true entry, and a ray that only grazes a shape, or starts on its surface, may go
// either way. The exact test answers for certain outside those margins and says it is unsure
// within them, where the caller asks the library.
#pragma once

#include "engine/math.h"
#include "engine/physics.h"

namespace eng::detail {

// A convex shape in its own frame: a box or a ball centred on the origin, or a capsule whose
// segment runs along y through the origin.
struct RayShape {
    enum class Kind { Box, Ball, Capsule };
    Kind kind = Kind::Box;
    double half[3] = {0, 0, 0};  // a box's half extents
    double radius = 0;           // a ball's or a capsule's
    double halfSegment = 0;      // a capsule's: half the distance between its balls' centres
};

// What the library's ray test of one shape reports.
struct RayBracket {
    enum class Kind { Miss, Hit, Unsure };
    Kind kind = Kind::Unsure;
    // A hit: the fraction of the ray at which the library reports it lies within these.
    double lo = 0, hi = 0;
};

// The ray from `from` to `to`, both in the shape's frame. With `bounds` false a certain hit is
// said without working out where (lo 0, hi 1): all a lone candidate needs.
RayBracket BracketRay(const RayShape& shape, const double from[3], const double to[3],
                      bool bounds = true);

// The same for the shape placed at `position`, turned by `rotation`, and a ray in world space,
// through the path the queries take; and the library's own test of it (its hit's fraction of the
// ray). For tests that hold the two side by side.
RayBracket BracketRayAt(const RayShape& shape, Vec3 position, Quat rotation, Vec3 from, Vec3 to,
                        bool bounds = true);
bool LibraryRayAt(const RayShape& shape, Vec3 position, Quat rotation, Vec3 from, Vec3 to,
                  float& fraction);

// Physics::Raycast as the library alone answers it in the running world: its walk of the whole
// broadphase, then its ray test of each collider in turn. For tests that hold the queries to it.
bool LibraryRaycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t mask);

}  // namespace eng::detail
