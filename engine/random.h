// One seedable source for every random number and the Perlin noise, so a run can be replayed.
#pragma once

#include <cstdint>

namespace eng {

class Random {
public:
    static void Seed(uint32_t seed);
    // An int in [min, max): the upper bound is exclusive. Returns min when max <= min.
    static int Range(int min, int max);
    // A float in [min, max]: both bounds inclusive.
    static float Range(float min, float max);
    static float value() { return Range(0.0f, 1.0f); }
};

class Mathf {
public:
    // Two-dimensional Perlin noise, about 0 to 1.
    static float PerlinNoise(float x, float y);
    static float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
};

}  // namespace eng
