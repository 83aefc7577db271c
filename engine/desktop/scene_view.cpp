#include "engine/desktop/scene_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/desktop/gl.h"
#include "engine/desktop/scene_shaders.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng::desktop {

// For column vectors, so in a * b the matrix b acts first: projection * view takes a world point
// to the eye and then to the screen.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

// Returns the point after the divide by w. wOut receives w before the guard below, and with a
// PerspectiveMatrix in the product that is the distance in front of the eye, so a value of 0 or
// less means the point is not in front.
Vec3 Mat4::Project(Vec3 p, float* wOut) const {
    float v[4] = {p.x, p.y, p.z, 1}, o[4];
    for (int row = 0; row < 4; ++row)
        o[row] = at(row, 0) * v[0] + at(row, 1) * v[1] + at(row, 2) * v[2] + at(row, 3) * v[3];
    if (wOut) *wOut = o[3];
    float w = std::fabs(o[3]) > 1e-12f ? o[3] : 1e-12f;
    return {o[0] / w, o[1] / w, o[2] / w};
}

// Scales, then rotates, then moves: the first three columns are the rotated axes with their scale,
// the last is the position. The bottom row is left as Mat4 starts out, which has to be 0 0 0 1.
Mat4 TransformMatrix(Vec3 p, Quat q, Vec3 s) {
    Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
    Mat4 r;
    r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
    r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
    r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
    r.at(0, 3) = p.x, r.at(1, 3) = p.y, r.at(2, 3) = p.z;
    return r;
}

Mat4 ViewMatrix(Vec3 p, Quat q) {
    // The inverse of the camera's pose, then z flipped: the game looks along +z, OpenGL's eye
    // along -z.
    Vec3 right = q * Vec3::Right(), up = q * Vec3::Up(), fwd = q * Vec3::Forward();
    Mat4 r;
    Vec3 rows[3] = {right, up, -fwd};
    for (int i = 0; i < 3; ++i) {
        r.at(i, 0) = rows[i].x;
        r.at(i, 1) = rows[i].y;
        r.at(i, 2) = rows[i].z;
        // Moves the eye to the origin. With the eye at (0, 0, -5) and no rotation, the world
        // origin comes out at z = -5, five units ahead in OpenGL's sense.
        r.at(i, 3) = -Dot(rows[i], p);
    }
    return r;
}

// fov is the vertical angle in degrees. Depth n maps to -1 and f to 1, so n must be above 0 and
// differ from f, and aspect must not be 0; CameraView sees to the clip distances.
Mat4 PerspectiveMatrix(float fov, float aspect, float n, float f) {
    float t = 1.0f / std::tan(std::clamp(fov, 1.0f, 179.0f) * kDeg2Rad / 2);
    Mat4 r;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    // Makes w the distance in front of the eye, which the divide then uses for perspective. The
    // last diagonal entry has to be cleared as well, or 1 would be added to that distance.
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
}

// n and f are distances ahead of the eye, which looks along -z, hence the minus sign in the depth
// scale. w stays 1, so depth is linear: with n = 1 and f = 400 a point 200 ahead lands at about
// -0.0025, the middle of the range.
Mat4 OrthoMatrix(float l, float r, float b, float t, float n, float f) {
    Mat4 m;
    m.at(0, 0) = 2 / (r - l);
    m.at(1, 1) = 2 / (t - b);
    m.at(2, 2) = -2 / (f - n);
    m.at(0, 3) = -(r + l) / (r - l);
    m.at(1, 3) = -(t + b) / (t - b);
    m.at(2, 3) = -(f + n) / (f - n);
    return m;
}

void ViewportRay(Vec3 eye, Quat q, float fov, float w, float h, Vec2 point, Vec3& origin,
                 Vec3& dir) {
    // The same clamp and half angle as PerspectiveMatrix, so that a ray passes through what is
    // drawn under the point.
    float t = std::tan(std::clamp(fov, 1.0f, 179.0f) * kDeg2Rad / 2);
    float aspect = h > 0 ? w / h : 1;
    // The point is in pixels with y downwards, hence the flipped sign for y. In an 800 x 600 view
    // with a 90 degree fov, the point (800, 300) gives x = 1.33 and y = 0, the middle of the right
    // edge. The lower limits of 1 keep an empty viewport from dividing by zero.
    float x = (2 * point.x / std::max(w, 1.0f) - 1) * t * aspect;
    float y = (1 - 2 * point.y / std::max(h, 1.0f)) * t;
    origin = eye;
    dir = (q * Vec3{x, y, 1}).Normalized();
}

namespace {

// --- unit meshes -------------------------------------------------------------------------------

struct Vertex {
    float position[3];
    float normal[3];
};

// Triangles as the vertices of each and the indices that join them.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    uint16_t Add(Vec3 p, Vec3 n) {
        vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
        return static_cast<uint16_t>(vertices.size() - 1);
    }
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
    // Turns every triangle to wind counter-clockwise seen from outside (the side its normals
    // face), so that the faces turned away from the eye can be culled.
    void Orient() {
        auto pos = [this](uint16_t i) {
            const float* p = vertices[i].position;
            return Vec3{p[0], p[1], p[2]};
        };
        auto nrm = [this](uint16_t i) {
            const float* n = vertices[i].normal;
            return Vec3{n[0], n[1], n[2]};
        };
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            uint16_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
            Vec3 face = Cross(pos(b) - pos(a), pos(c) - pos(a));
            if (Dot(face, nrm(a) + nrm(b) + nrm(c)) < 0) std::swap(indices[t + 1], indices[t + 2]);
        }
    }
};

MeshData BoxMesh() {
    // Unit cube around the origin, one normal per face.
    static const float n[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    static const float v[6][4][3] = {
        {{.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {.5f, .5f, .5f}, {.5f, -.5f, .5f}},
        {{-.5f, -.5f, .5f}, {-.5f, .5f, .5f}, {-.5f, .5f, -.5f}, {-.5f, -.5f, -.5f}},
        {{-.5f, .5f, -.5f}, {-.5f, .5f, .5f}, {.5f, .5f, .5f}, {.5f, .5f, -.5f}},
        {{-.5f, -.5f, .5f}, {-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, -.5f, .5f}},
        {{.5f, -.5f, .5f}, {.5f, .5f, .5f}, {-.5f, .5f, .5f}, {-.5f, -.5f, .5f}},
        {{-.5f, -.5f, -.5f}, {-.5f, .5f, -.5f}, {.5f, .5f, -.5f}, {.5f, -.5f, -.5f}},
    };
    MeshData m;
    for (int f = 0; f < 6; ++f) {
        Vec3 normal{n[f][0], n[f][1], n[f][2]};
        uint16_t i[4];
        for (int k = 0; k < 4; ++k)
            i[k] = m.Add({v[f][k][0], v[f][k][1], v[f][k][2]}, normal);
        m.Quad(i[0], i[1], i[2], i[3]);
    }
    return m;
}

// A body of revolution about y: radius 0.5 in x and z; the upper and lower caps are half
// ellipsoids of height `cap`, joined by a cylinder of half-height `half` (0 for a sphere).
MeshData RoundedMesh(float cap, float half, int slices, int stacks) {
    MeshData m;
    // One vertex per stack and slice, shared by the quads around it.
    for (int st = 0; st <= stacks; ++st)
        for (int sl = 0; sl <= slices; ++sl) {
            float phi = kPi * static_cast<float>(st) / static_cast<float>(stacks) - kPi / 2;
            float theta = 2 * kPi * static_cast<float>(sl) / static_cast<float>(slices);
            float c = std::cos(phi), s = std::sin(phi);
            float yOff = st >= stacks / 2 ? half : -half;
            // The normal of an ellipsoid: the position scaled by the inverse squared radii.
            m.Add({0.5f * c * std::cos(theta), cap * s + yOff, 0.5f * c * std::sin(theta)},
                  Vec3{c * std::cos(theta) / 0.5f, s / std::max(cap, 1e-3f),
                       c * std::sin(theta) / 0.5f}
                      .Normalized());
        }
    auto at = [slices](int st, int sl) { return static_cast<uint16_t>(st * (slices + 1) + sl); };
    for (int st = 0; st < stacks; ++st)
        for (int sl = 0; sl < slices; ++sl)
            m.Quad(at(st + 1, sl), at(st, sl), at(st, sl + 1), at(st + 1, sl + 1));
    if (half > 0) {
        // The cylinder between the caps.
        uint16_t first = static_cast<uint16_t>(m.vertices.size());
        for (int sl = 0; sl <= slices; ++sl) {
            float theta = 2 * kPi * static_cast<float>(sl) / static_cast<float>(slices);
            float x = std::cos(theta), z = std::sin(theta);
            m.Add({0.5f * x, half, 0.5f * z}, {x, 0, z});
            m.Add({0.5f * x, -half, 0.5f * z}, {x, 0, z});
        }
        for (int sl = 0; sl < slices; ++sl) {
            auto top = [&](int k) { return static_cast<uint16_t>(first + 2 * k); };
            m.Quad(top(sl), top(sl) + 1, top(sl + 1) + 1, top(sl + 1));
        }
    }
    return m;
}

// A cylinder of diameter 1 and height 1 along y, with flat ends.
MeshData CylinderMesh(int kSlices) {
    MeshData m;
    for (int sl = 0; sl < kSlices; ++sl) {
        uint16_t q[4];
        for (int k = 0; k < 4; ++k) {
            int at = sl + (k == 1 || k == 2 ? 1 : 0);
            float theta = 2 * kPi * static_cast<float>(at) / kSlices;
            float x = std::cos(theta), z = std::sin(theta);
            q[k] = m.Add({0.5f * x, k < 2 ? 0.5f : -0.5f, 0.5f * z}, {x, 0, z});
        }
        m.Quad(q[0], q[3], q[2], q[1]);
    }
    for (float y : {0.5f, -0.5f}) {
        Vec3 normal{0, y > 0 ? 1.0f : -1.0f, 0};
        uint16_t centre = m.Add({0, y, 0}, normal);
        uint16_t previous = 0;
        for (int sl = 0; sl <= kSlices; ++sl) {
            float theta = 2 * kPi * static_cast<float>(y > 0 ? kSlices - sl : sl) / kSlices;
            uint16_t i = m.Add({0.5f * std::cos(theta), y, 0.5f * std::sin(theta)}, normal);
            if (sl > 0) m.indices.insert(m.indices.end(), {centre, previous, i});
            previous = i;
        }
    }
    return m;
}

// The ground: a unit square in x and z, facing up.
MeshData PlaneMesh() {
    MeshData m;
    Vec3 up = Vec3::Up();
    m.Quad(m.Add({-.5f, 0, -.5f}, up), m.Add({-.5f, 0, .5f}, up), m.Add({.5f, 0, .5f}, up),
           m.Add({.5f, 0, -.5f}, up));
    return m;
}

GLuint ProgramOrLog(const char* name, const char* vertex, const char* fragment,
                    const char* defines = "") {
    std::string error;
    GLuint p = gl::BuildProgram(vertex, fragment, error, defines);
    if (!p) Log::Error(std::string("3D view: the ") + name + " shader did not build: " + error);
    return p;
}

// The surface patterns: 0 plain, then one per texture name the shapes give.
constexpr int kPatterns = 7, kGroundPattern = 1;
int PatternIndex(const std::string& name) {
    static const char* const kNames[kPatterns] = {"",      "ground", "wall",  "wood",
                                                  "metal", "camo",   "fabric"};
    for (int i = 1; i < kPatterns; ++i)
        if (name == kNames[i]) return i;
    return 0;
}

// What each quality level draws. The 3D view is fill-bound on a phone-class GPU: it is drawn at
// `renderScale` of the viewport in each direction and scaled up under the UI.
struct Quality {
    int shadowSize;      // 0: no shadows
    float shadowReach;   // metres from the shadows' focus to the edges of the sun's map
    bool smoothShadows;  // the shadow map filtered over four texels (smooth edges)
    bool patterns;       // surface patterns
    int particles;       // billboards per particle system
    int pointLights;     // scene lights that light the shapes
    float renderScale;   // of the viewport's width and height
};
constexpr Quality kQualities[QualitySettings::kLevels] = {
    {0, 0, false, false, 10, 4, 0.5f},
    {1024, 45, false, true, 24, 8, 0.6f},
    // Texels of 4.4 cm, half the size of medium's, over a smaller square (the shadow pass is
    // fill-bound): 68 m across around the focus, it leaves out only the view's far corners.
    {1536, 34, true, true, 40, 8, 0.7f},
};

const Vec3 kSunDirection = Vec3{-0.6f, 0.8f, -0.25f}.Normalized();  // towards the sun
constexpr Vec3 kSunColor{0.86f, 0.8f, 0.7f};
constexpr Vec3 kSkyAmbient{0.42f, 0.47f, 0.55f};
constexpr Vec3 kGroundAmbient{0.3f, 0.28f, 0.24f};
constexpr Vec3 kZenith{0.3f, 0.5f, 0.82f};
constexpr Vec3 kHorizon{0.74f, 0.8f, 0.86f};
constexpr Vec3 kHaze{0.5f, 0.52f, 0.47f};
constexpr float kFogDensity = 0.007f;
constexpr float kShadowFocus = 20;  // metres ahead of the eye, the centre of the sun's map

// The shape of a Renderer: its mesh and the scale that mesh is drawn at.
struct ShapeDraw {
    int kind = 0;  // 0 box, 1 sphere, 2 cylinder, 3 capsule
    Vec3 scale;
    // Set for a capsule alone. Its height is built into the mesh by these two, which is why its y
    // scale is 1.
    float cap = 0, half = 0;
};

// A shape name that matches none of the three below stays a box.
ShapeDraw ShapeOf(const Renderer& r) {
    ShapeDraw d;
    Vec3 s = Scale(r.size, r.transform().lossyScale());
    d.scale = s;
    if (r.shape == "sphere") {
        d.kind = 1;
    } else if (r.shape == "cylinder") {
        d.kind = 2;
    } else if (r.shape == "capsule") {
        // Height along y; the caps are as round as the capsule is wide.
        d.kind = 3;
        // A capsule no taller than it is wide gets half = 0 and becomes a ball. For a scaled size
        // of (0.6, 1.8, 0.6), cap is 0.3 and half 0.6, and 2 * (0.3 + 0.6) gives the 1.8 back.
        float width = std::max(std::fabs(s.x), std::fabs(s.z));
        float height = std::max(std::fabs(s.y), width);
        d.scale = {s.x, 1, s.z};
        d.cap = width / 2;
        d.half = (height - width) / 2;
    }
    return d;
}

// Keeps the sign and limits the result to about 100000 either way, so a shape flattened to zero
// thickness still has finite normals.
float SafeInverse(float v) {
    if (std::fabs(v) < 1e-5f) v = v < 0 ? -1e-5f : 1e-5f;
    return 1 / v;
}

// What one shape instance carries to the shaders (the per-instance attributes).
struct Instance {
    float model[16];
    float normal[9];
    float patternScale[3];
    float color[4];
};

// A mesh: its vertex array, vertices and indices, in buffers made once.
struct Mesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei count = 0;
};

// What a run of instances draws: the kind of shape, its detail, how its faces are culled, and
// for a capsule its caps and middle in half centimetres.
using MeshKey = uint64_t;
constexpr int kPlaneKind = 4;
constexpr MeshKey kKindBits = 0xf;
constexpr MeshKey kCoarse = 1 << 4;    // fewer slices: a rounded shape seen small
constexpr MeshKey kMirrored = 1 << 5;  // scaled inside out: its faces wind the other way
constexpr MeshKey kTwoSided = 1 << 6;  // both sides drawn (the eye inside it, or see-through)
MeshKey KeyOf(const ShapeDraw& d, MeshKey flags) {
    if (d.kind == 0) flags &= ~kCoarse;
    if (d.kind != 3) return static_cast<MeshKey>(d.kind) | flags;
    auto cm = [](float v) { return static_cast<uint64_t>(std::max(0L, std::lround(v * 200))); };
    return 3 | flags | cm(d.cap) << 8 | cm(d.half) << 36;
}
// Whether a shape is scaled inside out, so that its faces wind the other way.
MeshKey MirrorFlag(const ShapeDraw& d) {
    return d.scale.x * (d.kind == 3 ? 1 : d.scale.y) * d.scale.z < 0 ? kMirrored : 0;
}
// The key of the mesh buffers a run draws with (culling does not change them).
MeshKey MeshOf(MeshKey key) {
    return key & ~(kMirrored | kTwoSided);
}

Instance InstanceOf(const Renderer& r, const ShapeDraw& d) {
    Instance in;
    Transform& t = r.transform();
    Quat q = t.rotation();
    Mat4 model = TransformMatrix(t.position(), q, d.scale);
    std::copy(model.m, model.m + 16, in.model);
    // Normals go through the rotation and the inverse scale.
    Vec3 cx = q * Vec3{SafeInverse(d.scale.x), 0, 0}, cy = q * Vec3{0, SafeInverse(d.scale.y), 0},
         cz = q * Vec3{0, 0, SafeInverse(d.scale.z)};
    const float normal[9] = {cx.x, cx.y, cx.z, cy.x, cy.y, cy.z, cz.x, cz.y, cz.z};
    std::copy(normal, normal + 9, in.normal);
    Vec3 pattern = d.kind == 3 ? Vec3{d.scale.x, 1, d.scale.z} : d.scale;
    in.patternScale[0] = std::fabs(pattern.x);
    in.patternScale[1] = std::fabs(pattern.y);
    in.patternScale[2] = std::fabs(pattern.z);
    in.color[0] = r.color.r;
    in.color[1] = r.color.g;
    in.color[2] = r.color.b;
    in.color[3] = std::clamp(r.color.a, 0.0f, 1.0f);
    return in;
}

// The radius of the sphere around a shape's centre that holds all of it.
float BoundingRadius(const ShapeDraw& d) {
    Vec3 half = d.kind == 3
                    ? Vec3{std::fabs(d.scale.x), 2 * (d.cap + d.half), std::fabs(d.scale.z)}
                    : Vec3{std::fabs(d.scale.x), std::fabs(d.scale.y), std::fabs(d.scale.z)};
    return half.Length() * 0.5f;
}

// A camera's view volume as planes that face inwards: a point is inside when it is on the
// positive side of each.
struct Frustum {
    Vec3 normal[6];
    float offset[6];
    bool Sees(Vec3 centre, float radius) const {
        for (int i = 0; i < 6; ++i)
            if (Dot(normal[i], centre) + offset[i] < -radius) return false;
        return true;
    }
};

Frustum PerspectiveFrustum(const ViewSetup& v, float nearClip) {
    Vec3 f = v.rotation * Vec3::Forward(), r = v.rotation * Vec3::Right(),
         u = v.rotation * Vec3::Up();
    Frustum fr;
    auto plane = [&](int i, Vec3 n, Vec3 through) {
        n = n.Normalized();
        fr.normal[i] = n;
        fr.offset[i] = -Dot(n, through);
    };
    plane(0, f, v.eye + f * nearClip);
    plane(1, -f, v.eye + f * v.farClip);
    plane(2, f * v.tanHalfX + r, v.eye);  // left side: the normal points right-forwards
    plane(3, f * v.tanHalfX - r, v.eye);  // right side
    plane(4, f * v.tanHalfY + u, v.eye);  // bottom
    plane(5, f * v.tanHalfY - u, v.eye);  // top
    return fr;
}

// The box the sun's shadow map covers, as the four planes across the light (near and far are
// left open: whatever stands above or below casts into the map as well).
Frustum OrthoFrustum(Vec3 eye, Quat rotation, float reach) {
    Vec3 r = rotation * Vec3::Right(), u = rotation * Vec3::Up(), f = rotation * Vec3::Forward();
    Frustum fr;
    Vec3 normals[6] = {r, -r, u, -u, f, -f};
    for (int i = 0; i < 6; ++i) {
        fr.normal[i] = normals[i];
        fr.offset[i] = i < 4 ? reach - Dot(normals[i], eye) : 1e9f;
    }
    return fr;
}

// One drawing's shapes, grouped by mesh and surface pattern: consecutive runs of the instance
// buffer.
struct Batch {
    MeshKey mesh;
    int pattern;
    size_t first, count;
};

// What the shapes are lit by in one drawing, the same for every program of the shapes.
struct Lighting {
    Mat4 viewProjection, lightViewProjection;
    Vec3 sunDirection, sunColor, skyAmbient, groundAmbient, eye, fogColor;  // fog: none
    float fogDensity = 0;
    bool shadows = false;
    int lightCount = 0;
    float lightPosition[24] = {}, lightColor[24] = {}, lightRange[8] = {};
};

}  // namespace

struct SceneView::Gpu {
    bool ready = false;
    GLuint depth = 0, sky = 0, particle = 0;
    gl::TextureCopy present;  // the smaller view scaled up
    // The shapes' programs, one a pattern, with and without the sun's shadows: built on first
    // use, then kept; each is given the drawing's lighting when it is first used in a drawing.
    GLuint shapes[2][kPatterns] = {};
    bool shapeFailed[2][kPatterns] = {};
    unsigned shapeLit[2][kPatterns] = {};
    Lighting lighting;
    unsigned lightingVersion = 0;
    std::unordered_map<MeshKey, Mesh> meshes;
    GLuint instanceBuffer = 0, particleBuffer = 0, cornerBuffer = 0, screenBuffer = 0;
    GLuint particleVao = 0, screenVao = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;
    bool shadowSmooth = false;
    // The view drawn smaller, before it is scaled up.
    gl::RenderTarget scene;
    // Uniform locations by program and name; a name is found without a copy of it.
    std::map<GLuint, std::map<std::string, GLint, std::less<>>> locations;
    SceneStats stats;
    // Whether the faces turned away from the eye are left out (closed opaque shapes).
    bool cullFaces = false;

    Gpu() {
        depth = ProgramOrLog("shadow", shaders::kDepthVertex, shaders::kDepthFragment);
        sky = ProgramOrLog("sky", shaders::kSkyVertex, shaders::kSkyFragment);
        particle = ProgramOrLog("particle", shaders::kParticleVertex, shaders::kParticleFragment);
        ready = ShapeProgram(0, false) && depth && sky && particle;
        glGenBuffers(1, &instanceBuffer);
        glGenBuffers(1, &particleBuffer);
        // One triangle over the whole viewport, for the sky.
        const float screen[6] = {-1, -1, 3, -1, -1, 3};
        gl::MakeCornerArray(screen, 3, shaders::kCorner, screenVao, screenBuffer);
        // Particles: a square of corners, and the billboards as instances.
        const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
        gl::MakeCornerArray(corners, 4, shaders::kCorner, particleVao, cornerBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
        for (int a : {shaders::kParticleCentre, shaders::kParticleColour}) {
            glEnableVertexAttribArray(static_cast<GLuint>(a));
            glVertexAttribDivisor(static_cast<GLuint>(a), 1);
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~Gpu() {
        for (GLuint p : {depth, sky, particle})
            if (p) glDeleteProgram(p);
        for (auto& byPattern : shapes)
            for (GLuint p : byPattern)
                if (p) glDeleteProgram(p);
        for (auto& [key, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vertices);
            glDeleteBuffers(1, &m.indices);
        }
        for (GLuint b : {instanceBuffer, particleBuffer, cornerBuffer, screenBuffer})
            glDeleteBuffers(1, &b);
        for (GLuint a : {particleVao, screenVao})
            glDeleteVertexArrays(1, &a);
        FreeShadowMap();
        scene.Free();
    }
    void SetShadowFilter(bool smooth) {
        if (smooth == shadowSmooth) return;
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glBindTexture(GL_TEXTURE_2D, 0);
        shadowSmooth = smooth;
    }
    void FreeShadowMap() {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
        shadowFbo = shadowTexture = 0;
        shadowSize = 0;
    }
    // The shadow map of `size` texels a side, a depth texture, made or remade when the size
    // changes; `smooth` filters its comparisons over four texels.
    bool EnsureShadowMap(int size, bool smooth) {
        if (size == shadowSize && shadowFbo) {
            SetShadowFilter(smooth);
            return true;
        }
        FreeShadowMap();
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        // 16 bits: over the sun's 400 m a step is 6 mm, far finer than the bias, at half the
        // memory and bandwidth of 24.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        // Sampled with the depth comparison done by the texture unit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Last: it leaves no texture bound, and a parameter set then reaches no texture (an
        // error in WebGL).
        shadowSmooth = !smooth;
        SetShadowFilter(smooth);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture,
                               0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Warning("3D view: no shadow map on this OpenGL; drawing without shadows");
            FreeShadowMap();
            return false;
        }
        shadowSize = size;
        return true;
    }
    // The framebuffer the view is drawn into before it is scaled up.
    bool EnsureSceneTarget(int w, int h) {
        if (scene.fbo && w == scene.width && h == scene.height) return true;
        if (scene.Make(w, h, GL_LINEAR)) return true;
        Log::Warning("3D view: no framebuffer to draw the view smaller; drawing it whole");
        return false;
    }

    // Asks OpenGL once per program and name. A uniform the program lacks is remembered as -1,
    // which the glUniform calls silently ignore.
    GLint At(GLuint program, const char* name) {
        auto& names = locations[program];
        auto it = names.find(std::string_view(name));
        if (it != names.end()) return it->second;
        return names[name] = glGetUniformLocation(program, name);
    }
    // glUniform writes to the program in use, whatever p says; p serves to look up the location.
    // So glUseProgram(p) has to come before any Set.
    void Set(GLuint p, const char* n, int v) { glUniform1i(At(p, n), v); }
    void Set(GLuint p, const char* n, float v) { glUniform1f(At(p, n), v); }
    void Set(GLuint p, const char* n, Vec3 v) { glUniform3f(At(p, n), v.x, v.y, v.z); }
    void Set(GLuint p, const char* n, const Mat4& m) {
        glUniformMatrix4fv(At(p, n), 1, GL_FALSE, m.m);
    }

    GLuint ShapeProgram(int pattern, bool shadows) {
        GLuint& p = shapes[shadows][pattern];
        bool& failed = shapeFailed[shadows][pattern];
        if (!p && !failed) {
            const std::string defines = "#define PATTERN " + std::to_string(pattern) +
                                        "\n#define SHADOWS " + (shadows ? "1" : "0") + "\n";
            p = ProgramOrLog("shape", shaders::kShapeVertex, shaders::kShapeFragment,
                             defines.c_str());
            failed = !p;
        }
        return p;
    }
    void SetLighting(const Lighting& l) {
        lighting = l;
        ++lightingVersion;
    }
    // Makes the program of a pattern current, lit as the drawing is; false when it did not build.
    bool UseShape(int pattern) {
        const GLuint p = ShapeProgram(pattern, lighting.shadows);
        if (!p) return false;
        glUseProgram(p);
        unsigned& lit = shapeLit[lighting.shadows][pattern];
        if (lit == lightingVersion) return true;
        lit = lightingVersion;
        const Lighting& l = lighting;
        Set(p, "uViewProjection", l.viewProjection);
        Set(p, "uLightViewProjection", l.lightViewProjection);
        Set(p, "uSunDirection", l.sunDirection);
        Set(p, "uSunColor", l.sunColor);
        Set(p, "uSkyAmbient", l.skyAmbient);
        Set(p, "uGroundAmbient", l.groundAmbient);
        Set(p, "uEye", l.eye);
        Set(p, "uFogColor", l.fogColor);
        Set(p, "uFogDensity", l.fogDensity);
        Set(p, "uShadowMap", 1);
        Set(p, "uLightCount", l.lightCount);
        glUniform3fv(At(p, "uLightPosition"), 8, l.lightPosition);
        glUniform3fv(At(p, "uLightColor"), 8, l.lightColor);
        glUniform1fv(At(p, "uLightRange"), 8, l.lightRange);
        return true;
    }
    // Draws runs of shapes, each with its pattern's program.
    void DrawShaded(const std::vector<Batch>& runs) {
        for (const Batch& b : runs)
            if (UseShape(b.pattern)) DrawInstances(b.mesh, b.first, b.count);
    }

    // Starts a drawing over the whole viewport of the framebuffer bound now, which it returns.
    GLint Begin(int width, int height) {
        stats = {};
        GLint target = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        return target;
    }

    // The mesh of a shape, built on first use and kept.
    const Mesh& MeshFor(MeshKey key) {
        key = MeshOf(key);
        auto it = meshes.find(key);
        if (it != meshes.end()) return it->second;
        MeshData data;
        const bool coarse = key & kCoarse;
        const int slices = coarse ? 10 : 20, stacks = coarse ? 6 : 12;
        switch (key & kKindBits) {
            case 1:
                data = RoundedMesh(0.5f, 0, slices, stacks);
                break;
            case 2:
                data = CylinderMesh(slices);
                break;
            case 3:
                data = RoundedMesh(static_cast<float>((key >> 8) & 0xfffffff) / 200,
                                   static_cast<float>(key >> 36) / 200, slices, stacks);
                break;
            case kPlaneKind:
                data = PlaneMesh();
                break;
            default:
                data = BoxMesh();
        }
        data.Orient();
        Mesh m;
        m.count = static_cast<GLsizei>(data.indices.size());
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &m.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(shaders::kPosition);
        glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(shaders::kNormal);
        glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        for (int a = shaders::kModel; a <= shaders::kColor; ++a) {
            glEnableVertexAttribArray(static_cast<GLuint>(a));
            glVertexAttribDivisor(static_cast<GLuint>(a), 1);
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return meshes.emplace(key, m).first->second;
    }

    // Draws `count` instances of a mesh, from the instance `first` of the instance buffer on.
    void DrawInstances(MeshKey key, size_t first, size_t count) {
        if (count == 0) return;
        const Mesh& m = MeshFor(key);
        if (cullFaces && !(key & kTwoSided)) {
            // The view turns the game's axes (z forwards) into OpenGL's (z backwards): a face
            // wound counter-clockwise from outside is clockwise on the screen.
            glEnable(GL_CULL_FACE);
            glFrontFace(key & kMirrored ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const size_t base = first * sizeof(Instance);
        auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
        constexpr GLsizei stride = sizeof(Instance);
        for (int c = 0; c < 4; ++c)
            glVertexAttribPointer(static_cast<GLuint>(shaders::kModel + c), 4, GL_FLOAT, GL_FALSE,
                                  stride,
                                  at(offsetof(Instance, model) + 16 * static_cast<size_t>(c)));
        for (int c = 0; c < 3; ++c)
            glVertexAttribPointer(static_cast<GLuint>(shaders::kNormalMatrix + c), 3, GL_FLOAT,
                                  GL_FALSE, stride,
                                  at(offsetof(Instance, normal) + 12 * static_cast<size_t>(c)));
        glVertexAttribPointer(shaders::kPatternScale, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, patternScale)));
        glVertexAttribPointer(shaders::kColor, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(count));
        ++stats.drawCalls;
        stats.shapes += static_cast<int>(count);
    }

    void FullScreenTriangle() {
        glBindVertexArray(screenVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
    }
};

namespace {

// A list of shapes to draw, turned into instance runs: opaque shapes by mesh and pattern,
// nearest first within each run (and runs by their nearest shape), so that what lies behind is
// not shaded; see-through shapes one at a time, in the order given.
class DrawList {
public:
    void Add(const Renderer& r, const ShapeDraw& d, float distance, MeshKey flags, int pattern) {
        items_.push_back({KeyOf(d, flags), pattern, distance, 0, InstanceOf(r, d)});
    }
    void AddInstance(MeshKey key, int pattern, const Instance& in) {
        items_.push_back({key, pattern, 0, 0, in});
    }
    // Appends the instances to `out` in drawing order and returns the runs.
    std::vector<Batch> Build(std::vector<Instance>& out, bool grouped) {
        std::vector<Batch> batches;
        if (grouped) {
            std::map<std::pair<MeshKey, int>, float> nearest;
            for (const Item& it : items_) {
                auto [at, fresh] = nearest.emplace(std::pair{it.mesh, it.pattern}, it.distance);
                if (!fresh) at->second = std::min(at->second, it.distance);
            }
            for (Item& it : items_)
                it.runNearest = nearest[{it.mesh, it.pattern}];
            std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
                if (a.mesh != b.mesh || a.pattern != b.pattern) {
                    if (a.runNearest != b.runNearest) return a.runNearest < b.runNearest;
                    return a.mesh != b.mesh ? a.mesh < b.mesh : a.pattern < b.pattern;
                }
                return a.distance < b.distance;
            });
        }
        for (const Item& it : items_) {
            if (!batches.empty() && batches.back().mesh == it.mesh &&
                batches.back().pattern == it.pattern)
                ++batches.back().count;
            else
                batches.push_back({it.mesh, it.pattern, out.size(), 1});
            out.push_back(it.instance);
        }
        return batches;
    }
    bool empty() const { return items_.empty(); }

private:
    struct Item {
        MeshKey mesh;
        int pattern;
        float distance;
        float runNearest;  // the distance of the nearest item of its run
        Instance instance;
    };
    std::vector<Item> items_;
};

struct Scene {
    std::vector<Renderer*> opaque, clear;
    std::vector<Renderer*> shadowOnly;  // cast shadows, never seen
    std::vector<ParticleSystem*> particles;
    // The shapes under the camera (the gun in the player's hands): drawn in front of the world
    // so that they never enter a wall the player stands against.
    std::unordered_set<const Renderer*> held;
};

Scene Gather(const Camera* cam) {
    Scene s;
    for (Renderer* r : World::Get().FindObjectsOfType<Renderer>())
        (r->shadowOnly ? s.shadowOnly : r->color.a < 0.999f ? s.clear : s.opaque).push_back(r);
    for (ParticleSystem* p : World::Get().FindObjectsOfType<ParticleSystem>())
        if (p->isPlaying()) s.particles.push_back(p);
    if (cam)
        for (Renderer* r : cam->gameObject().GetComponentsInChildren<Renderer>())
            if (!r->shadowOnly) s.held.insert(r);
    return s;
}

// A fixed pseudo-random value from 0 to 1 for an index. Particles keep no state between frames, so
// the same index has to give the same speed and birth time each time it is drawn.
float Hash(int i) {
    uint32_t x = static_cast<uint32_t>(i) * 747796405u + 2891336453u;
    x = ((x >> ((x >> 28) + 4)) ^ x) * 277803737u;
    return static_cast<float>((x >> 22) ^ x) / 4294967295.0f;
}

// One billboard: centre and radius, colour with alpha.
struct ParticleInstance {
    float centre[4];
    float colour[4];
};

// The billboards of one particle system now.
void AddParticles(const ParticleSystem& p, int count, std::vector<ParticleInstance>& out) {
    const float duration = std::max(p.duration, 0.05f);
    float age = static_cast<float>(Time::time() - p.startedAt());
    if (p.loop) age = std::fmod(age, duration);
    const Vec3 centre = p.transform().position();
    const float size = std::max(p.size, 0.01f);
    const bool smoke = p.rise > 0;
    for (int i = 0; i < count; ++i) {
        // Fixed directions spread over the sphere (golden-angle spiral).
        float k = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        float y = 1 - 2 * k, rr = std::sqrt(std::max(0.0f, 1 - y * y));
        float a = static_cast<float>(i) * 2.39996f;
        Vec3 dir{rr * std::cos(a), smoke ? std::fabs(y) * 0.4f : y * 0.8f + 0.2f, rr * std::sin(a)};
        float speed = 0.55f + 0.45f * Hash(i);
        float born, life;
        if (smoke) {
            born = duration * 0.7f * static_cast<float>(i) / static_cast<float>(count);
            life = std::min(duration * 0.6f, 5.0f);
        } else {
            born = duration * 0.3f * Hash(i + 101);
            life = duration * (0.5f + 0.2f * Hash(i + 202));
        }
        float phase = (age - born) / life;
        if (phase < 0 || phase >= 1) continue;
        Vec3 pos;
        float radius;
        Color c = p.color;
        float alpha;
        if (smoke) {
            pos = centre + dir * (size * 0.35f * phase) + Vec3::Up() * (p.rise * (age - born));
            radius = size * (0.25f + 0.6f * phase) * (0.7f + 0.3f * speed);
            alpha = 0.6f * (1 - phase) * std::min(1.0f, phase * 8);
        } else {
            float out = 1 - (1 - phase) * (1 - phase);
            pos = centre + dir * (size * speed * out);
            radius = size * (0.2f + 0.35f * phase) * (0.6f + 0.4f * speed);
            // From white-hot through the system's colour to dark.
            float hot = std::max(0.0f, 1 - phase * 3);
            c = Color{std::min(1.0f, c.r + hot), std::min(1.0f, c.g + 0.8f * hot),
                      std::min(1.0f, c.b + 0.5f * hot), c.a};
            c.r *= 1 - 0.6f * phase;
            c.g *= 1 - 0.7f * phase;
            c.b *= 1 - 0.7f * phase;
            alpha = (1 - phase) * (1 - phase);
        }
        out.push_back({{pos.x, pos.y, pos.z, radius},
                       {c.r, c.g, c.b, std::clamp(alpha * p.color.a, 0.0f, 1.0f)}});
    }
}

ViewSetup CameraView(const Camera& cam, int width, int height) {
    ViewSetup v;
    Transform& ct = cam.transform();
    v.eye = ct.position();
    v.rotation = ct.rotation();
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    // At least a centimetre near, and far at least 1 beyond it, so that PerspectiveMatrix has no
    // zero to divide by.
    float nearClip = std::max(cam.nearClip, 0.01f);
    v.farClip = std::max(cam.farClip, nearClip + 1);
    v.projection = PerspectiveMatrix(cam.fieldOfView, aspect, nearClip, v.farClip);
    // The same half angle as the projection's; the sky shader needs the two to agree.
    v.tanHalfY = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * kDeg2Rad / 2);
    v.tanHalfX = v.tanHalfY * aspect;
    return v;
}

}  // namespace

// Compiles the shaders and records the meshes right away, so the OpenGL context must already be
// current.
SceneView::SceneView() : gpu_(std::make_unique<Gpu>()) {
}
SceneView::~SceneView() = default;

bool SceneView::ready() const {
    return gpu_->ready;
}

// The world-aligned box around the turned boxes of the renderers found, shadow-only and
// see-through ones included. Returns false and leaves lo and hi alone when there is none.
bool RendererBounds(Vec3& lo, Vec3& hi) {
    bool any = false;
    for (Renderer* r : World::Get().FindObjectsOfType<Renderer>()) {
        ShapeDraw d = ShapeOf(*r);
        // A capsule's y scale is 1, so its height has to come from cap and half.
        Vec3 half =
            d.kind == 3
                ? Vec3{std::fabs(d.scale.x), 2 * (d.cap + d.half), std::fabs(d.scale.z)} * 0.5f
                : Vec3{std::fabs(d.scale.x), std::fabs(d.scale.y), std::fabs(d.scale.z)} * 0.5f;
        Transform& t = r->transform();
        Quat q = t.rotation();
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of corner pick the signs: 5 is binary 101, so +x, -y, +z.
            Vec3 c{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                   corner & 4 ? half.z : -half.z};
            Vec3 p = t.position() + q * c;
            if (!any) {
                lo = hi = p;
                any = true;
            }
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    return any;
}

namespace {

// The state ImGui and the caller expect after the 3D view: no program, no depth, plain blending.
void RestoreState(GLint framebuffer, int width, int height) {
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(0, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
    gl::DepthRange(0, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Where the held gun's depth ends and the world's begins.
constexpr float kHeldDepth = 0.02f;
// A rounded shape whose radius spans fewer pixels than this is drawn with fewer slices.
constexpr float kCoarsePixels = 10;

void Upload(GLuint buffer, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A fresh store each frame: the driver need not wait for the last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

Instance GroundInstance(Vec3 eye, float size) {
    Instance in{};
    Mat4 model = TransformMatrix({eye.x, -0.05f, eye.z}, Quat::Identity(), {2 * size, 1, 2 * size});
    std::copy(model.m, model.m + 16, in.model);
    in.normal[0] = in.normal[4] = in.normal[8] = 1;
    in.patternScale[0] = in.patternScale[1] = in.patternScale[2] = 1;
    in.color[0] = 0.4f, in.color[1] = 0.4f, in.color[2] = 0.3f, in.color[3] = 1;
    return in;
}

}  // namespace

const SceneStats& SceneView::stats() const {
    return gpu_->stats;
}

float SceneView::RenderScale(int quality) {
    return kQualities[std::clamp(quality, 0, QualitySettings::kLevels - 1)].renderScale;
}

bool SceneView::Draw(int width, int height) {
    Gpu& g = *gpu_;
    const GLint target = g.Begin(width, height);
    Camera* cam = Camera::main();
    if (!cam || !cam->isActiveAndEnabled() || !g.ready) {
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return false;
    }
    const Quality& quality =
        kQualities[std::clamp(QualitySettings::level(), 0, QualitySettings::kLevels - 1)];
    // The view drawn smaller, then scaled up over the viewport.
    const int sw = std::max(1, static_cast<int>(std::lround(width * quality.renderScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(height * quality.renderScale)));
    const bool scaled = (sw < width || sh < height) && g.EnsureSceneTarget(sw, sh);
    const GLuint drawTarget = scaled ? g.scene.fbo : static_cast<GLuint>(target);
    const int vw = scaled ? sw : width, vh = scaled ? sh : height;

    ViewSetup view = CameraView(*cam, width, height);
    Scene scene = Gather(cam);
    Vec3 fwd = view.rotation * Vec3::Forward(), right = view.rotation * Vec3::Right(),
         up = view.rotation * Vec3::Up();
    Mat4 viewProjection = view.projection * ViewMatrix(view.eye, view.rotation);
    const Frustum frustum = PerspectiveFrustum(view, std::max(cam->nearClip, 0.01f));

    // The sun's shadow map over the ground ahead of the eye.
    Mat4 lightViewProjection;
    bool shadows =
        quality.shadowSize > 0 && g.EnsureShadowMap(quality.shadowSize, quality.smoothShadows);
    DrawList casters, held, world, clear;
    if (shadows) {
        Vec3 flat{fwd.x, 0, fwd.z};
        flat = flat.Length() > 1e-3f ? flat.Normalized() : Vec3::Forward();
        const float reach = quality.shadowReach;
        Vec3 focus = Vec3{view.eye.x, 0, view.eye.z} + flat * kShadowFocus;
        Quat sunLook = Quat::LookRotation(-kSunDirection, Vec3::Forward());
        Vec3 sunEye = focus + kSunDirection * 200;
        lightViewProjection =
            OrthoMatrix(-reach, reach, -reach, reach, 1, 400) * ViewMatrix(sunEye, sunLook);
        const Frustum sunBox = OrthoFrustum(sunEye, sunLook, reach);
        for (const auto* list : {&scene.opaque, &scene.shadowOnly})
            for (Renderer* r : *list) {
                ShapeDraw d = ShapeOf(*r);
                if (sunBox.Sees(r->transform().position(), BoundingRadius(d)))
                    casters.Add(*r, d, 0, kCoarse | MirrorFlag(d), 0);
            }
    }
    // Pixels a metre spans at a distance of one metre, in the drawn view.
    const float pixelsPerMetre = static_cast<float>(vh) / (2 * view.tanHalfY);
    // The quality level without patterns draws every shape plain.
    auto patternOf = [&](const Renderer& r) {
        return quality.patterns ? PatternIndex(r.texture) : 0;
    };
    auto flagsOf = [&](const ShapeDraw& d, float radius, float distance) {
        MeshKey flags = MirrorFlag(d);
        if (distance <= radius) flags |= kTwoSided;
        if (radius * pixelsPerMetre < kCoarsePixels * distance) flags |= kCoarse;
        return flags;
    };
    for (Renderer* r : scene.opaque) {
        ShapeDraw d = ShapeOf(*r);
        Vec3 p = r->transform().position();
        const float radius = BoundingRadius(d), distance = (p - view.eye).Length();
        if (scene.held.count(r))
            held.Add(*r, d, distance, flagsOf(d, radius, distance) & ~kCoarse, patternOf(*r));
        else if (frustum.Sees(p, radius))
            world.Add(*r, d, distance, flagsOf(d, radius, distance), patternOf(*r));
    }
    for (Renderer* r : scene.clear) {
        ShapeDraw d = ShapeOf(*r);
        const float radius = BoundingRadius(d);
        if (scene.held.count(r) || frustum.Sees(r->transform().position(), radius))
            clear.Add(*r, d, 0, kTwoSided, patternOf(*r));
    }
    // The ground out to the horizon, just below y = 0, after the shapes: what they cover is not
    // shaded twice.
    DrawList ground;
    if (view.eye.y > 0)
        ground.AddInstance(kPlaneKind, quality.patterns ? kGroundPattern : 0,
                           GroundInstance(view.eye, view.farClip * 0.7f));

    std::vector<Instance> instances;
    const std::vector<Batch> casterRuns = casters.Build(instances, true);
    const std::vector<Batch> heldRuns = held.Build(instances, true);
    const std::vector<Batch> worldRuns = world.Build(instances, true);
    const std::vector<Batch> groundRuns = ground.Build(instances, false);
    const std::vector<Batch> clearRuns = clear.Build(instances, false);
    Upload(g.instanceBuffer, instances.data(), instances.size() * sizeof(Instance));

    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glViewport(0, 0, g.shadowSize, g.shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(g.depth);
        g.Set(g.depth, "uLightViewProjection", lightViewProjection);
        // Only the faces turned away from the sun: half the faces to fill, and a lit face is
        // compared with the far side of its own shape, so it never shadows itself.
        g.cullFaces = true;
        glCullFace(GL_FRONT);
        for (const Batch& b : casterRuns)
            g.DrawInstances(b.mesh, b.first, b.count);
        glCullFace(GL_BACK);
        g.cullFaces = false;
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
    glViewport(0, 0, vw, vh);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    // The running level's sky and air, where it carries one.
    Vec3 zenith = kZenith, horizon = kHorizon, haze = kHaze;
    float fogDensity = kFogDensity;
    for (Atmosphere* a : World::Get().FindObjectsOfType<Atmosphere>()) {
        zenith = {a->zenith.r, a->zenith.g, a->zenith.b};
        horizon = {a->horizon.r, a->horizon.g, a->horizon.b};
        haze = {a->haze.r, a->haze.g, a->haze.b};
        fogDensity = a->fogDensity;
        break;
    }

    // Shapes, lit by the sun, the sky and the nearest scene lights, in the fog.
    Lighting lighting{.viewProjection = viewProjection,
                      .lightViewProjection = lightViewProjection,
                      .sunDirection = kSunDirection,
                      .sunColor = kSunColor,
                      .skyAmbient = kSkyAmbient,
                      .groundAmbient = kGroundAmbient,
                      .eye = view.eye,
                      .fogColor = horizon,
                      .fogDensity = fogDensity,
                      .shadows = shadows};
    {
        std::vector<Light*> lights = World::Get().FindObjectsOfType<Light>();
        std::sort(lights.begin(), lights.end(), [&](Light* a, Light* b) {
            return Distance(a->transform().position(), view.eye) <
                   Distance(b->transform().position(), view.eye);
        });
        const int n = std::min<int>(static_cast<int>(lights.size()), quality.pointLights);
        for (int i = 0; i < n; ++i) {
            Vec3 p = lights[static_cast<size_t>(i)]->transform().position();
            const Light& l = *lights[static_cast<size_t>(i)];
            float k = std::max(l.intensity, 0.0f) * 0.35f;
            float* pos = lighting.lightPosition + 3 * i;
            float* col = lighting.lightColor + 3 * i;
            pos[0] = p.x, pos[1] = p.y, pos[2] = p.z;
            col[0] = l.color.r * k, col[1] = l.color.g * k, col[2] = l.color.b * k;
            lighting.lightRange[i] = std::max(l.range, 0.1f);
        }
        lighting.lightCount = n;
    }
    g.SetLighting(lighting);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? g.shadowTexture : 0);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // The held gun first, in a depth range of its own in front of the world's: it covers what
    // it stands before, and no wall ever reaches into it.
    g.cullFaces = true;
    gl::DepthRange(0, kHeldDepth);
    g.DrawShaded(heldRuns);
    gl::DepthRange(kHeldDepth, 1);
    g.DrawShaded(worldRuns);
    g.DrawShaded(groundRuns);
    g.cullFaces = false;
    glDisable(GL_CULL_FACE);

    // The sky last among the opaque things, at the far plane: only where nothing was drawn.
    glDepthMask(GL_FALSE);
    glUseProgram(g.sky);
    g.Set(g.sky, "uRight", right);
    g.Set(g.sky, "uUp", up);
    g.Set(g.sky, "uForward", fwd);
    glUniform2f(g.At(g.sky, "uTanHalf"), view.tanHalfX, view.tanHalfY);
    g.Set(g.sky, "uSunDirection", kSunDirection);
    g.Set(g.sky, "uZenith", zenith);
    g.Set(g.sky, "uHorizon", horizon);
    g.Set(g.sky, "uHaze", haze);
    g.FullScreenTriangle();

    // See-through shapes, then particles, without writing depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    g.DrawShaded(clearRuns);

    if (!scene.particles.empty()) {
        // Every system's billboards in one buffer; a run of systems that blend alike is one draw.
        struct Run {
            size_t first, count;
            bool additive;
        };
        std::vector<ParticleInstance> billboards;
        std::vector<Run> runs;
        for (ParticleSystem* p : scene.particles) {
            if (!frustum.Sees(p->transform().position(),
                              std::max(p->size, 0.01f) * 2 + p->rise * 5))
                continue;
            // Fire glows (added light); smoke and dust cover what is behind them.
            const float luminance = 0.3f * p->color.r + 0.6f * p->color.g + 0.1f * p->color.b;
            const bool additive = p->rise <= 0 && luminance > 0.45f;
            size_t before = billboards.size();
            AddParticles(*p, quality.particles, billboards);
            size_t added = billboards.size() - before;
            if (added == 0) continue;
            if (!runs.empty() && runs.back().additive == additive)
                runs.back().count += added;
            else
                runs.push_back({before, added, additive});
        }
        if (!runs.empty()) {
            Upload(g.particleBuffer, billboards.data(),
                   billboards.size() * sizeof(ParticleInstance));
            glUseProgram(g.particle);
            g.Set(g.particle, "uViewProjection", viewProjection);
            g.Set(g.particle, "uEye", view.eye);
            g.Set(g.particle, "uRight", right);
            g.Set(g.particle, "uUp", up);
            g.Set(g.particle, "uFogDensity", fogDensity);
            g.Set(g.particle, "uFogColor", horizon);
            glBindVertexArray(g.particleVao);
            for (const Run& run : runs) {
                g.Set(g.particle, "uAdditive", run.additive ? 1 : 0);
                if (run.additive)
                    glBlendFunc(GL_ONE, GL_ONE);
                else
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                const size_t base = run.first * sizeof(ParticleInstance);
                glVertexAttribPointer(
                    shaders::kParticleCentre, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                    reinterpret_cast<void*>(base + offsetof(ParticleInstance, centre)));
                glVertexAttribPointer(
                    shaders::kParticleColour, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                    reinterpret_cast<void*>(base + offsetof(ParticleInstance, colour)));
                glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(run.count));
                ++g.stats.drawCalls;
            }
        }
    }

    if (scaled) {
        // The smaller view over the whole viewport, smoothed.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, width, height);
        g.present.Draw(g.scene.colour);
        ++g.stats.drawCalls;
        // What the UI draws next lands on a clean depth buffer.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    RestoreState(target, width, height);
    return true;
}

void SceneView::DrawPicture(int width, int height, const ViewSetup& view) {
    Gpu& g = *gpu_;
    const GLint target = g.Begin(width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!g.ready) return;
    Scene scene = Gather(nullptr);
    DrawList opaque, clear;
    for (Renderer* r : scene.opaque)
        opaque.Add(*r, ShapeOf(*r), 0, kTwoSided, PatternIndex(r->texture));
    for (Renderer* r : scene.clear)
        clear.Add(*r, ShapeOf(*r), 0, kTwoSided, PatternIndex(r->texture));
    std::vector<Instance> instances;
    const std::vector<Batch> opaqueRuns = opaque.Build(instances, true);
    const std::vector<Batch> clearRuns = clear.Build(instances, false);
    Upload(g.instanceBuffer, instances.data(), instances.size() * sizeof(Instance));

    Vec3 toViewer = -(view.rotation * Vec3::Forward());
    // Light from above and over the viewer's shoulder, so that the side shown is lit.
    g.SetLighting(Lighting{
        .viewProjection = view.projection * ViewMatrix(view.eye, view.rotation),
        .lightViewProjection = {},
        .sunDirection =
            (toViewer + Vec3::Up() * 1.2f + view.rotation * Vec3::Right() * -0.5f).Normalized(),
        .sunColor = {0.95f, 0.92f, 0.86f},
        .skyAmbient = {0.55f, 0.57f, 0.62f},
        .groundAmbient = {0.3f, 0.3f, 0.3f},
        .eye = view.eye,
        .fogColor = {}});
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    g.DrawShaded(opaqueRuns);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g.DrawShaded(clearRuns);
    RestoreState(target, width, height);
}

}  // namespace eng::desktop
