// The exact ray test of boxes, balls and capsules against the physics library's own ray test: a
// certain miss is a miss there, a certain hit a hit whose fraction lies in the bracket, for rays
// straight in, grazing edges, starting inside or on the surface and ending at it.
#include "engine/detail/exact_rays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "support/test_world.h"

namespace {

using eng::Quat;
using eng::Vec3;
using eng::detail::RayBracket;
using eng::detail::RayShape;
using Kind = RayBracket::Kind;

RayShape Box(double x, double y, double z) {
    RayShape s;
    s.kind = RayShape::Kind::Box;
    s.half[0] = x;
    s.half[1] = y;
    s.half[2] = z;
    return s;
}
RayShape Ball(double r) {
    RayShape s;
    s.kind = RayShape::Kind::Ball;
    s.radius = r;
    return s;
}
RayShape Capsule(double r, double halfSegment) {
    RayShape s;
    s.kind = RayShape::Kind::Capsule;
    s.radius = r;
    s.halfSegment = halfSegment;
    return s;
}

// Checks the bracket against the library for one ray; the bracket's kind for the caller.
Kind Agrees(const RayShape& shape, Vec3 at, Quat turn, Vec3 from, Vec3 to,
            const std::string& what) {
    const RayBracket b = eng::detail::BracketRayAt(shape, at, turn, from, to);
    // Without working out where, the same answer.
    EXPECT_EQ(eng::detail::BracketRayAt(shape, at, turn, from, to, false).kind, b.kind) << what;
    float fraction = 0;
    const bool hit = eng::detail::LibraryRayAt(shape, at, turn, from, to, fraction);
    if (b.kind == Kind::Miss) EXPECT_FALSE(hit) << what << ": the library hits at " << fraction;
    if (b.kind == Kind::Hit) {
        EXPECT_TRUE(hit) << what << ": the library misses";
        EXPECT_GE(fraction, b.lo) << what;
        EXPECT_LE(fraction, b.hi) << what;
    }
    return b.kind;
}

// Rays at a point P on each shape's side (outward normal n, a tangent u), for a box, a ball and
// a capsule, level and turned: the exact test is sure where it should be and the library agrees.
TEST(ExactRays, AgreeWithTheLibraryOnATableOfRays) {
    struct Expect {
        const char* name;
        float start, end;  // along n from P: where the ray starts and ends
        Kind box, round;
    };
    const Expect alongNormal[] = {
        {"straight in", 5, -0.1f, Kind::Hit, Kind::Hit},
        {"ending 10 cm short", 5, 0.1f, Kind::Unsure, Kind::Miss},
        {"ending 5 cm short", 5, 0.05f, Kind::Unsure, Kind::Unsure},
        {"ending at the surface", 5, 0.001f, Kind::Unsure, Kind::Unsure},
        {"starting inside, out", -0.1f, 5, Kind::Miss, Kind::Miss},
        {"starting on the surface, in", 0.005f, -5, Kind::Unsure, Kind::Unsure},
    };
    struct Across {
        const char* name;
        float offset;  // along n from P, passing along u
        Kind box, round;
    };
    const Across acrossSide[] = {
        {"20 cm wide of the side", 0.2f, Kind::Unsure, Kind::Miss},
        {"grazing the side", 0.005f, Kind::Unsure, Kind::Unsure},
        {"3 cm inside the side", -0.03f, Kind::Hit, Kind::Hit},
    };
    const RayShape shapes[] = {Box(0.5, 1, 0.25), Ball(0.5), Capsule(0.4, 0.5)};
    const Vec3 at{1.5f, -2, 0.75f};
    for (const Quat turn : {Quat::Identity(), Quat::Euler(20, 35, -10)})
        for (const RayShape& shape : shapes) {
            const bool box = shape.kind == RayShape::Kind::Box;
            const float side = static_cast<float>(box ? shape.half[0] : shape.radius);
            auto world = [&](Vec3 local) { return at + turn * local; };
            const Vec3 p{side, 0, 0}, n{1, 0, 0}, u{0, 0, 1};
            for (const Expect& e : alongNormal)
                EXPECT_EQ(
                    Agrees(shape, at, turn, world(p + n * e.start), world(p + n * e.end), e.name),
                    box ? e.box : e.round)
                    << e.name << (box ? ", box" : ", round");
            for (const Across& c : acrossSide)
                EXPECT_EQ(Agrees(shape, at, turn, world(p + n * c.offset + u * 5),
                                 world(p + n * c.offset - u * 5), c.name),
                          box ? c.box : c.round)
                    << c.name << (box ? ", box" : ", round");
        }
    // A capsule's ends, a box's corner, and a box thinner than the margins.
    const Quat level = Quat::Identity();
    const RayShape pill = Capsule(0.4, 0.5);
    EXPECT_EQ(Agrees(pill, at, level, at + Vec3{0.1f, 5, 0}, at - Vec3{0.1f, 5, 0}, "onto its top"),
              Kind::Hit);
    EXPECT_EQ(Agrees(pill, at, level, at - Vec3{0, 5, 0}, at, "up its axis"), Kind::Hit);
    EXPECT_EQ(Agrees(pill, at, level, at + Vec3{-5, 1.2f, 0}, at + Vec3{5, 1.2f, 0}, "over it"),
              Kind::Miss);
    const RayShape slab = Box(0.5, 1, 0.25);
    const Vec3 corner = at + Vec3{0.503f, 1.003f, 0.253f}, across{5, -5, 0};
    EXPECT_EQ(Agrees(slab, at, level, corner + across, corner - across, "past a corner"),
              Kind::Unsure);
    EXPECT_EQ(Agrees(Box(0.5, 1, 0.01), at, level, at + Vec3{0, 0, 5}, at - Vec3{0, 0, 5}, "thin"),
              Kind::Unsure);
    // A shot of 120 m passing 2.4 cm over a soldier's capsule, which the library reports hit
    // 32 m along.
    const Vec3 soldier{-22.2308064f, 0.76f, -8.97344017f}, gun{-25.2203197f, 1.61f, -8.48017216f};
    const Vec3 shot = Vec3{0.976524174f, -0.0365498774f, -0.212284684f} * 120;
    EXPECT_EQ(Agrees(Capsule(0.33, 0.42), soldier, level, gun, gun + shot, "long shot"),
              Kind::Unsure);
}

// Rays aimed all round each shape at points just inside and just outside its surface, from
// near and far, and from points on and just off the surface: the bracket holds for every one,
// and most are certain.
TEST(ExactRays, AgreeWithTheLibraryNearEverySurface) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    const RayShape shapes[] = {Box(0.3, 0.9, 0.15), Box(1.5, 0.1, 2), Ball(0.35), Capsule(0.4, 0.5),
                               Capsule(0.12, 0.25)};
    int certain = 0, all = 0;
    for (const RayShape& shape : shapes)
        for (int i = 0; i < 4000; ++i) {
            const Vec3 at{20 * u(rng), 2 * u(rng), 20 * u(rng)};
            const Quat turn = Quat::Euler(180 * u(rng), 180 * u(rng), 180 * u(rng));
            // A point near the surface: along a direction from the centre, scaled to the
            // surface and then moved in or out by up to 6 cm.
            Vec3 dir = Vec3{u(rng), u(rng), u(rng)}.Normalized();
            float surface = 0;
            if (shape.kind == RayShape::Kind::Box) {
                float k = 1e9f;
                for (int a = 0; a < 3; ++a) {
                    const float c = std::fabs((&dir.x)[a]);
                    if (c > 1e-6f) k = std::min(k, static_cast<float>(shape.half[a]) / c);
                }
                surface = k;
            } else {
                const float h = static_cast<float>(shape.halfSegment);
                const float r = static_cast<float>(shape.radius);
                // The distance along dir to the capsule's surface, by halving.
                float lo = 0, hi = r + h + 1;
                for (int n = 0; n < 40; ++n) {
                    const float m = (lo + hi) / 2;
                    const Vec3 p = dir * m;
                    const float cy = std::clamp(p.y, -h, h);
                    const float d = std::sqrt(p.x * p.x + (p.y - cy) * (p.y - cy) + p.z * p.z);
                    (d < r ? lo : hi) = m;
                }
                surface = lo;
            }
            const Vec3 aim = dir * (surface + (i / 4 % 2 ? 0.06f : 0.5f) * u(rng));
            const int kindOfStart = i % 4;
            Vec3 from, to;
            const Vec3 across = Vec3{u(rng), u(rng), u(rng)}.Normalized();
            if (kindOfStart == 0) {  // from afar, through the point, some on for 150 m
                from = aim + across * (2 + 8 * std::fabs(u(rng)));
                to = aim - across * (0.02f + std::fabs(u(rng)) * (i % 3 ? 1 : 150));
            } else if (kindOfStart == 1) {  // from afar, ending near the point
                from = aim + across * (1 + 4 * std::fabs(u(rng)));
                to = aim;
            } else if (kindOfStart == 2) {  // from the point outwards or inwards
                from = aim;
                to = aim + across * (1 + 3 * std::fabs(u(rng)));
            } else {  // from near, grazing: across the direction from the centre
                const Vec3 side = eng::Cross(dir, across).Normalized();
                from = aim + side * (0.5f + 2 * std::fabs(u(rng)));
                to = aim - side * (0.5f + 2 * std::fabs(u(rng)));
            }
            const Vec3 wf = at + turn * from, wt = at + turn * to;
            const Kind k = Agrees(shape, at, turn, wf, wt, "ray " + std::to_string(i));
            certain += k != Kind::Unsure;
            ++all;
        }
    EXPECT_GT(certain * 2, all);
}

namespace scene {

using eng::RaycastHit;

class RaysInAWorld : public testing_support::TestWorld {};

// Rays through a small world of every kind of collider (a floor, turned boxes, a ball, a crate that
// is a body, characters on two layers, a trigger), aimed at each collider's edges from near and
// far, short and 120 m long, on two masks: Raycast and FirstHitIs answer exactly as the library's
// own walk and ray tests do (the collider, the distance and the normal to the bit).
TEST_F(RaysInAWorld, AnswerAsTheLibraryAloneDoes) {
    BuildScene(R"({"objects": [
        {"name": "Floor", "transform": {"position": [0, -0.1, 0]},
         "components": [{"type": "BoxCollider", "size": [40, 0.2, 40]}]},
        {"name": "Wall", "transform": {"position": [0, 1, 6], "rotation": [0, 20, 0]},
         "components": [{"type": "BoxCollider", "size": [8, 2, 0.3]}]},
        {"name": "Post", "transform": {"position": [-3, 1, 1], "rotation": [10, 45, 5]},
         "components": [{"type": "BoxCollider", "size": [0.3, 2, 0.3]}]},
        {"name": "Ball", "transform": {"position": [2, 1.2, -2]},
         "components": [{"type": "SphereCollider", "radius": 0.4}]},
        {"name": "Crate", "transform": {"position": [-1, 0.5, -3]},
         "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]},
        {"name": "Zone", "transform": {"position": [1, 1, 1]},
         "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
        {"name": "Player", "layer": 11, "transform": {"position": [0, 0, 0]},
         "components": [{"type": "CharacterBody"}]},
        {"name": "Soldier", "layer": 12, "transform": {"position": [3, 0, 2]},
         "components": [{"type": "CharacterBody", "radius": 0.33, "height": 1.5}]},
        {"name": "Soldier 2", "layer": 12, "transform": {"position": [3.5, 0, 2.6]},
         "components": [{"type": "CharacterBody", "radius": 0.33, "height": 1.5}]},
        {"name": "Block", "transform": {"position": [6, 1, -4]},
         "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
        {"name": "Boulder", "transform": {"position": [6, 1, -3]},
         "components": [{"type": "SphereCollider", "radius": 0.6}]}]})");
    Step(20);
    const Vec3 targets[] = {{0, 1, 0},      {3, 0.8f, 2}, {3.5f, 1.4f, 2.6f}, {2, 1.2f, -2},
                            {-1, 0.5f, -3}, {-3, 1, 1},   {0, 1, 6},          {1, 1, 1}};
    const uint32_t masks[] = {eng::kDefaultRaycastLayers, eng::kDefaultRaycastLayers & ~(1u << 12)};
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-1, 1);
    int hits = 0, misses = 0;
    for (int i = 0; i < 8000; ++i) {
        Vec3 target = targets[i % 8] + Vec3{u(rng), u(rng), u(rng)} * 0.6f;
        if (i % 4 == 3) {
            // Where the boulder's surface meets the block's face, the two are entered within a
            // few millimetres of each other.
            const float a = 3.14159f * u(rng);
            target = Vec3{6 + 0.6f * std::cos(a), 1 + 0.6f * std::sin(a), -3} +
                     Vec3{u(rng), u(rng), u(rng)} * 0.02f;
        }
        const float range = 1 + 15 * std::fabs(u(rng));
        const Vec3 from = target + Vec3{u(rng), 0.4f * u(rng), u(rng)}.Normalized() * range;
        const Vec3 dir = (target - from).Normalized();
        const float length = i % 3 ? range + 0.5f : 120;
        const uint32_t mask = masks[i % 2];
        RaycastHit hit, library;
        const bool got = eng::Physics::Raycast(from, dir, hit, length, mask);
        ASSERT_EQ(got, eng::detail::LibraryRaycast(from, dir, library, length, mask)) << i;
        const eng::Collider* struck = got ? hit.collider : nullptr;
        EXPECT_TRUE(
            eng::Physics::FirstHitIs(from, dir, length, mask,
                                     [&](const eng::Collider& c) { return &c == struck; }) == got)
            << i;
        if (!got) {
            ++misses;
            continue;
        }
        ++hits;
        ASSERT_EQ(hit.collider, library.collider) << i;
        EXPECT_EQ(hit.distance, library.distance) << i;
        EXPECT_EQ(hit.normal, library.normal) << i;
    }
    EXPECT_GT(hits, 3000);
    EXPECT_GT(misses, 200);
}

}  // namespace scene

}  // namespace
