#include "engine/random.h"

#include <cmath>
#include <random>

namespace eng {

namespace {
std::mt19937& Engine() {
    static std::mt19937 e(12345);
    return e;
}

// Ken Perlin's reference permutation, doubled to avoid wrapping.
const int kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

int P(int i) {
    return kPerm[i & 255];
}
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
float Grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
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
    int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1), ba = P(P(xi + 1) + yi),
        bb = P(P(xi + 1) + yi + 1);
    float x1 = std::lerp(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
    float x2 = std::lerp(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
    float n = std::lerp(x1, x2, v);  // about -1 to 1
    return Clamp01((n + 1) * 0.5f);
}

}  // namespace eng
