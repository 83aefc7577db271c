// The seedable random source and Perlin noise.
#include "engine/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using eng::Mathf;
using eng::Random;

// Seeds whose first draw lands on the top and the bottom of the float grid.
constexpr uint32_t kSeedDrawingTop = 14784396;
// Both seeds depend on how Seed and the float Range turn the first draw into a number; a change to
// either needs new seeds.
constexpr uint32_t kSeedDrawingBottom = 68341133;

TEST(Random, IntRangeExcludesItsUpperBound) {
    Random::Seed(3);
    std::set<int> seen;
    // With 2000 draws over five values, a missing value means a wrong range and not bad luck.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(Random::Range(5, 6), 5);
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its lower bound";
    EXPECT_EQ(Random::Range(5, 4), 5);
}

#if defined(__GLIBCXX__)
// The int range is written out so that every C++ library draws the same; with this one's
// distribution it must agree draw for draw, or native runs would have changed.
TEST(Random, IntRangeDrawsWhatTheLibrarysDistributionDrew) {
    // The widths run from 2 values to 4294967295; for the last pair hi - lo does not fit an int.
    const std::pair<int, int> ranges[] = {
        {0, 2},        {-2, 3},      {0, 7},           {1, 100}, {0, 3},
        {-1000, 1000}, {0, 1 << 30}, {-5, 2147483000}, {0, 20},  {INT_MIN, INT_MAX}};
    for (uint32_t seed : {1u, 26u, 4242u}) {
        // Both engines run on through the mixed ranges, so a Range that took one engine output too
        // many or too few would shift every later comparison.
        std::mt19937 library(seed);
        Random::Seed(seed);
        for (int i = 0; i < 2000; ++i) {
            auto [lo, hi] = ranges[i % std::size(ranges)];
            // The library's upper bound is inclusive, hence hi - 1: the pair {0, 2} asks for 0 or
            // 1.
            int expected = std::uniform_int_distribution<int>(lo, hi - 1)(library);
            ASSERT_EQ(Random::Range(lo, hi), expected) << "seed " << seed << " draw " << i;
        }
    }
}
#endif

TEST(Random, FloatRangeIncludesBothBoundsAndNeverLeavesThem) {
    Random::Seed(kSeedDrawingTop);
    EXPECT_EQ(Random::Range(0.0f, 1.0f), 1.0f);
    Random::Seed(kSeedDrawingBottom);
    EXPECT_EQ(Random::Range(2.0f, 5.0f), 2.0f);
    // Bounds whose difference rounds up must still hold at the top of the grid.
    const std::pair<float, float> ranges[] = {{-3.0f, 1.5e-7f}, {0.1f, 0.7f}, {-1e6f, 1e-3f}};
    // For {-3, 1.5e-7} the difference rounds to about 3.00000024, so a plain lo + t * (hi - lo)
    // gives 2.4e-7 at t = 1, past hi.
    for (auto [lo, hi] : ranges) {
        Random::Seed(kSeedDrawingTop);
        EXPECT_EQ(Random::Range(lo, hi), hi) << lo << " to " << hi;
    }

    Random::Seed(11);
    // Both start on the far side of the range, so the first draw replaces them.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::Range(0.25f, 0.75f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LE(v, 0.75f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The lowest 0.01 of a range 0.5 wide should receive about 400 of the 20000 draws.
    EXPECT_LT(lowest, 0.26f);
    EXPECT_GT(highest, 0.74f);
    float v = Random::value();
    EXPECT_TRUE(v >= 0 && v <= 1);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, TheSameSeedReplaysTheSameDraws) {
    // Int and float draws alternate, so the replay also covers the state the two share.
    auto draws = [](uint32_t seed) {
        Random::Seed(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i)
            out.push_back(i % 2 ? Random::Range(0.0f, 10.0f)
                                : static_cast<float>(Random::Range(0, 1000)));
        return out;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
}

TEST(PerlinNoise, StaysWithinZeroAndOneAndVaries) {
    float lowest = 1, highest = 0;
    // The uneven steps sample many positions within a cell, on both sides of zero.
    for (float x = -20; x < 20; x += 0.37f) {
        for (float y = -20; y < 20; y += 0.41f) {
            float n = Mathf::PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f) << x << "," << y;
            ASSERT_LE(n, 1.0f) << x << "," << y;
            lowest = std::min(lowest, n);
            highest = std::max(highest, n);
        }
    }
    // Without these two bounds a constant 0.5 would pass.
    EXPECT_LT(lowest, 0.3f);
    EXPECT_GT(highest, 0.7f);
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3, -7), 0.5f) << "lattice points sit in the middle";
    EXPECT_EQ(Mathf::PerlinNoise(1.3f, 2.7f), Mathf::PerlinNoise(1.3f, 2.7f));
}

TEST(PerlinNoise, IsContinuousAlsoAcrossCellBorders) {
    // A change below 0.01 over a step of 0.001 limits the slope to about 10 per unit.
    const float step = 1e-3f;
    float largest = 0;
    for (float x = -3; x < 3; x += 0.0137f) {
        for (float y : {-2.0f, -0.5f, 0.0f, 0.999f, 1.0f, 2.25f}) {
            float n = Mathf::PerlinNoise(x, y);
            largest = std::max(largest, std::fabs(Mathf::PerlinNoise(x + step, y) - n));
            largest = std::max(largest, std::fabs(Mathf::PerlinNoise(x, y + step) - n));
        }
    }
    EXPECT_LT(largest, 0.01f);
    // Each border is approached from below, zero and a negative one included, where rounding
    // towards zero instead of down would pick the wrong cell.
    for (float border : {-1.0f, 0.0f, 1.0f, 2.0f}) {
        EXPECT_NEAR(Mathf::PerlinNoise(border - 1e-4f, 0.3f), Mathf::PerlinNoise(border, 0.3f),
                    1e-3f);
        EXPECT_NEAR(Mathf::PerlinNoise(0.3f, border - 1e-4f), Mathf::PerlinNoise(0.3f, border),
                    1e-3f);
    }
}

}  // namespace
