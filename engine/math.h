// Small vector, rotation and colour types used by every layer.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace eng {

// a + b, held at the int range instead of overflowing (counters and amounts that stored or
// console values can push to the edge).
constexpr int SaturatingAdd(int a, int b) {
    int r = 0;
    // Addition overflows only when both operands share a sign, so the sign of b alone tells which
    // end was passed: INT_MAX + 1 gives INT_MAX, INT_MIN + -1 gives INT_MIN.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT_MAX : INT_MIN;
    return r;
}
// The nearest int to v within the int range, truncated toward zero; NaN gives 0.
constexpr int ClampToInt(double v) {
    // Only NaN differs from itself. It has to be caught first, because both range tests below are
    // false for it and the cast would then be undefined.
    if (!(v == v)) return 0;
    // The limits are tested before the cast, since casting a double outside the int range is
    // undefined: 3e9 gives INT_MAX, while 2.9 gives 2 and -2.9 gives -2.
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    Vec3& operator-=(Vec3 b) { return *this = *this - b; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    // Compares exactly, without a tolerance: 0 equals -0, and a vector that holds NaN differs even
    // from itself.
    friend bool operator==(Vec3 a, Vec3 b) = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float l = Length();
        // A vector no longer than 1e-6 gives the zero vector instead of a division by almost
        // nothing; LookRotation tests for that result.
        return l > 1e-6f ? *this / l : Vec3{};
    }
};

inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands sets the sign: Cross(Right, Up) is Forward, and Cross(Up, Right) is
// its opposite.
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).Length();
}
inline Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
// Angle in degrees (0 to 180) between two directions.
inline float Angle(Vec3 a, Vec3 b) {
    // One root of the product of the squared lengths serves both vectors, so neither needs to be
    // of unit length.
    float d = std::sqrt(a.SqrLength() * b.SqrLength());
    if (d < 1e-12f) return 0;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN; the
    // clamp prevents that.
    return std::acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

// Unit quaternion. Euler angles are in degrees and apply roll (z), then pitch (x), then yaw (y),
// so (0, y, 0) is a turn about the vertical axis.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat Identity() { return {}; }
    // The axis may have any length above 1e-6. The quaternion holds half the angle, so 90 degrees
    // about Up gives (0, 0.707, 0, 0.707).
    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 n = axis.Normalized();
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    static Quat Euler(Vec3 e) {
        return AngleAxis(e.y, Vec3::Up()) * AngleAxis(e.x, Vec3::Right()) *
               AngleAxis(e.z, Vec3::Forward());
    }
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // Rotation whose forward axis points along `forward`, keeping `up` as upright as possible.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());

    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Two cross products give the same result as q * v * inverse(q), but only for a unit
    // quaternion.
    friend Vec3 operator*(Quat q, Vec3 v) {
        Vec3 u{q.x, q.y, q.z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * q.w + Cross(u, t);
    }
    // Compares components, not rotations: q and -q turn a vector alike yet are unequal.
    friend bool operator==(Quat a, Quat b) = default;
    // Negating the vector part inverts a unit quaternion only; other lengths need Normalized()
    // first.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    // Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;
};

inline Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) return {};
    Vec3 r = Cross(up, f).Normalized();
    // With the default up, looking straight up leaves no sideways direction to derive. Right takes
    // its place, and u comes out as (0, 0, -1).
    if (r.SqrLength() < 1e-12f) r = Vec3::Right();
    Vec3 u = Cross(f, r);
    // Rotation matrix columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z,
          m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch makes s four times the component it computes as 0.25 * s, chosen so that the
    // divisor stays well away from zero. For a half turn about y the diagonal is (-1, 1, -1) and
    // the trace -1, so the third branch runs with s = 4 and y = 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

inline Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    Vec3 f = *this * Vec3::Forward();
    Vec3 u = *this * Vec3::Up();
    Vec3 r = *this * Vec3::Right();
    // Forward's height is minus the sine of the pitch; the clamp keeps rounding from taking asin
    // out of its domain.
    float pitch = std::asin(std::clamp(-f.y, -1.0f, 1.0f));
    float yaw, roll;
    // Beyond about 89.2 degrees of pitch, yaw and roll turn about nearly the same axis and cannot
    // be told apart. Roll is then set to 0 and the whole turn is read as yaw from the right axis.
    if (std::fabs(f.y) < 0.9999f) {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {
        yaw = std::atan2(-r.z, r.x);
        roll = 0;
    }
    auto wrap = [](float deg) {
        float d = std::fmod(deg, 360.0f);
        // fmod keeps the sign of its input, so -90 arrives here as -90 and leaves as 270.
        if (d < 0) d += 360.0f;
        // Rounding noise just below a full turn becomes 0: -0.0001 would otherwise read as
        // 359.9999, or a tinier negative as 360 itself, outside the promised range.
        if (d >= 359.9995f) d = 0;
        return d;
    };
    return {wrap(pitch * kRad2Deg), wrap(yaw * kRad2Deg), wrap(roll * kRad2Deg)};
}

// The same value to the bit (unlike ==, -0 is not +0 and a NaN is itself): a result kept from
// these inputs is the one working it out again would give.
template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color a, Color b) = default;
    static Color Lerp(Color a, Color b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
};

}  // namespace eng
