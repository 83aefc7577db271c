#include "engine/random.h"

#include <cmath>
#include <random>

namespace eng {

namespace {
std::mt19937& Engine() {
    static std::mt19937 e(12345);
    return e;
}

// The gradient of a lattice point: its coordinates mixed by multiplies and xor-shifts, in
// unsigned arithmetic so that every build (the browser's too) draws the same noise.
int LatticeHash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<int>(h & 7);
}
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
// The eight gradient directions of the lattice, by hash.
float Grad(int hash, float x, float y) {
    static constexpr float kDirections[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1},
                                                {1, 0}, {-1, 0}, {0, 1},  {0, -1}};
    const float* d = kDirections[hash & 7];
    return d[0] * x + d[1] * y;
}
}  // namespace

void Random::Seed(uint32_t seed) {
    Engine().seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Lemire's multiply-and-reject on the generator's 32-bit draws, written out rather than left
    // to std::uniform_int_distribution, whose method each C++ library picks for itself: a run
    // replays the same in the browser build. (It is the method this build's library uses, so
    // the draws are those it made before.)
    const uint32_t range = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    uint64_t product = uint64_t(uint32_t(Engine()())) * range;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < range) {
        const uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = uint64_t(uint32_t(Engine()())) * range;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // Inclusive of both bounds: draw on a 2^24 grid including its end.
    uint32_t r = Engine()() >> 8;
    float t = static_cast<float>(r) / static_cast<float>((1u << 24) - 1);
    // lerp gives exactly `max` at t = 1 and never leaves [min, max], where min + (max - min) * t
    // can round past either bound.
    return std::lerp(min, max, t);
}

float Mathf::PerlinNoise(float x, float y) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float xf = x - std::floor(x), yf = y - std::floor(y);
    float u = Fade(xf), v = Fade(yf);
    int aa = LatticeHash(xi, yi), ab = LatticeHash(xi, yi + 1), ba = LatticeHash(xi + 1, yi),
        bb = LatticeHash(xi + 1, yi + 1);
    float x1 = std::lerp(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
    float x2 = std::lerp(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
    float n = std::lerp(x1, x2, v);  // about -1 to 1
    return Clamp01((n + 1) * 0.5f);
}

}  // namespace eng
