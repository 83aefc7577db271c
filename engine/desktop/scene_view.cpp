#include "engine/desktop/scene_view.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/desktop/scene_shaders.h"
#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng::desktop {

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

Vec3 Mat4::Project(Vec3 p, float* wOut) const {
    float v[4] = {p.x, p.y, p.z, 1}, o[4];
    for (int row = 0; row < 4; ++row)
        o[row] = at(row, 0) * v[0] + at(row, 1) * v[1] + at(row, 2) * v[2] + at(row, 3) * v[3];
    if (wOut) *wOut = o[3];
    float w = std::fabs(o[3]) > 1e-12f ? o[3] : 1e-12f;
    return {o[0] / w, o[1] / w, o[2] / w};
}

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
        r.at(i, 3) = -Dot(rows[i], p);
    }
    return r;
}

Mat4 PerspectiveMatrix(float fov, float aspect, float n, float f) {
    float t = 1.0f / std::tan(std::clamp(fov, 1.0f, 179.0f) * kDeg2Rad / 2);
    Mat4 r;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
}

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
    float t = std::tan(std::clamp(fov, 1.0f, 179.0f) * kDeg2Rad / 2);
    float aspect = h > 0 ? w / h : 1;
    float x = (2 * point.x / std::max(w, 1.0f) - 1) * t * aspect;
    float y = (1 - 2 * point.y / std::max(h, 1.0f)) * t;
    origin = eye;
    dir = (q * Vec3{x, y, 1}).Normalized();
}

namespace {

// --- unit meshes, as display lists -------------------------------------------------------------

void EmitBox() {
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
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; ++f) {
        glNormal3fv(n[f]);
        for (int i = 0; i < 4; ++i)
            glVertex3fv(v[f][i]);
    }
    glEnd();
}

// A body of revolution about y: radius 0.5 in x and z; the upper and lower caps are half
// ellipsoids of height `cap`, joined by a cylinder of half-height `half` (0 for a sphere).
void EmitRounded(float cap, float half) {
    constexpr int kSlices = 20, kStacks = 12;
    auto point = [&](int stack, int slice, Vec3& pos, Vec3& nrm) {
        float phi = kPi * static_cast<float>(stack) / kStacks - kPi / 2;  // -90..90 degrees
        float theta = 2 * kPi * static_cast<float>(slice) / kSlices;
        float c = std::cos(phi), s = std::sin(phi);
        float yOff = stack >= kStacks / 2 ? half : -half;
        pos = {0.5f * c * std::cos(theta), cap * s + yOff, 0.5f * c * std::sin(theta)};
        // The normal of an ellipsoid: the position scaled by the inverse squared radii.
        nrm = Vec3{c * std::cos(theta) / 0.5f, s / std::max(cap, 1e-3f), c * std::sin(theta) / 0.5f}
                  .Normalized();
    };
    for (int st = 0; st < kStacks; ++st) {
        glBegin(GL_QUAD_STRIP);
        for (int sl = 0; sl <= kSlices; ++sl) {
            Vec3 p, n;
            for (int k : {st + 1, st}) {
                point(k, sl, p, n);
                glNormal3f(n.x, n.y, n.z);
                glVertex3f(p.x, p.y, p.z);
            }
        }
        glEnd();
        if (st == kStacks / 2 - 1 && half > 0) {
            // The cylinder between the caps.
            glBegin(GL_QUAD_STRIP);
            for (int sl = 0; sl <= kSlices; ++sl) {
                float theta = 2 * kPi * static_cast<float>(sl) / kSlices;
                float x = std::cos(theta), z = std::sin(theta);
                glNormal3f(x, 0, z);
                glVertex3f(0.5f * x, half, 0.5f * z);
                glVertex3f(0.5f * x, -half, 0.5f * z);
            }
            glEnd();
        }
    }
}

// A cylinder of diameter 1 and height 1 along y, with flat ends.
void EmitCylinder() {
    constexpr int kSlices = 20;
    glBegin(GL_QUAD_STRIP);
    for (int sl = 0; sl <= kSlices; ++sl) {
        float theta = 2 * kPi * static_cast<float>(sl) / kSlices;
        float x = std::cos(theta), z = std::sin(theta);
        glNormal3f(x, 0, z);
        glVertex3f(0.5f * x, 0.5f, 0.5f * z);
        glVertex3f(0.5f * x, -0.5f, 0.5f * z);
    }
    glEnd();
    for (float y : {0.5f, -0.5f}) {
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(0, y > 0 ? 1.0f : -1.0f, 0);
        glVertex3f(0, y, 0);
        for (int sl = 0; sl <= kSlices; ++sl) {
            float theta = 2 * kPi * static_cast<float>(y > 0 ? kSlices - sl : sl) / kSlices;
            glVertex3f(0.5f * std::cos(theta), y, 0.5f * std::sin(theta));
        }
        glEnd();
    }
}

template <class F>
GLuint Record(F emit) {
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    emit();
    glEndList();
    return list;
}

// Whether a shader compiled or a program linked; when not, the compiler's or linker's words.
template <class Status, class InfoLog>
bool Built(GLuint object, GLenum what, Status status, InfoLog info_log, std::string& error) {
    GLint ok = 0;
    status(object, what, &ok);
    if (ok) return true;
    char log[2048] = {};
    info_log(object, sizeof log, nullptr, log);
    error = log;
    return false;
}

GLuint CompileShader(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    if (!Built(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, error)) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A linked program, or 0 with the compiler's words in the log.
GLuint BuildProgram(const char* name, const char* vertex, const char* fragment) {
    std::string error;
    GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, error);
    GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, fragment, error) : 0;
    GLuint p = 0;
    if (vs && fs) {
        p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        if (!Built(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, error)) {
            glDeleteProgram(p);
            p = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!p) Log::Error(std::string("3D view: the ") + name + " shader did not build: " + error);
    return p;
}

int PatternIndex(const std::string& name) {
    static const char* const kNames[] = {"", "ground", "wall", "wood", "metal", "camo", "fabric"};
    for (int i = 1; i < 7; ++i)
        if (name == kNames[i]) return i;
    return 0;
}

// What each quality level draws.
struct Quality {
    int shadowSize;   // 0: no shadows
    int shadowTaps;   // 1 sample or a 3 x 3 filter
    bool patterns;    // surface patterns
    int particles;    // billboards per particle system
    int pointLights;  // scene lights that light the shapes
};
constexpr Quality kQualities[QualitySettings::kLevels] = {
    {0, 0, false, 10, 4},
    {1024, 1, true, 24, 8},
    {2048, 2, true, 40, 8},
};

const Vec3 kSunDirection = Vec3{-0.6f, 0.8f, -0.25f}.Normalized();  // towards the sun
constexpr Vec3 kSunColor{0.86f, 0.8f, 0.7f};
constexpr Vec3 kSkyAmbient{0.42f, 0.47f, 0.55f};
constexpr Vec3 kGroundAmbient{0.3f, 0.28f, 0.24f};
constexpr Vec3 kZenith{0.3f, 0.5f, 0.82f};
constexpr Vec3 kHorizon{0.74f, 0.8f, 0.86f};
constexpr Vec3 kHaze{0.5f, 0.52f, 0.47f};
constexpr float kFogDensity = 0.007f;
constexpr float kShadowReach = 45;  // metres around the view that the sun's shadows cover

// The shape of a Renderer: its mesh and the scale that mesh is drawn at.
struct ShapeDraw {
    int kind = 0;  // 0 box, 1 sphere, 2 cylinder, 3 capsule
    Vec3 scale;
    float cap = 0, half = 0;
};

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
        float width = std::max(std::fabs(s.x), std::fabs(s.z));
        float height = std::max(std::fabs(s.y), width);
        d.scale = {s.x, 1, s.z};
        d.cap = width / 2;
        d.half = (height - width) / 2;
    }
    return d;
}

float SafeInverse(float v) {
    if (std::fabs(v) < 1e-5f) v = v < 0 ? -1e-5f : 1e-5f;
    return 1 / v;
}

}  // namespace

struct SceneView::Gpu {
    bool ready = false;
    GLuint shape = 0, depth = 0, sky = 0, particle = 0;
    GLuint box = 0, sphere = 0, cylinder = 0;
    std::map<std::pair<int, int>, GLuint> capsules;
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;
    // Uniform locations by program and name; a name is found without a copy of it.
    std::map<GLuint, std::map<std::string, GLint, std::less<>>> locations;

    Gpu() {
        shape = BuildProgram("shape", shaders::kShapeVertex, shaders::kShapeFragment);
        depth = BuildProgram("shadow", shaders::kDepthVertex, shaders::kDepthFragment);
        sky = BuildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
        particle = BuildProgram("particle", shaders::kParticleVertex, shaders::kParticleFragment);
        ready = shape && depth && sky && particle;
        box = Record(EmitBox);
        sphere = Record([] { EmitRounded(0.5f, 0); });
        cylinder = Record(EmitCylinder);
    }
    ~Gpu() {
        for (GLuint p : {shape, depth, sky, particle})
            if (p) glDeleteProgram(p);
        for (GLuint l : {box, sphere, cylinder})
            if (l) glDeleteLists(l, 1);
        for (auto& [key, l] : capsules)
            glDeleteLists(l, 1);
        FreeShadowMap();
    }
    void FreeShadowMap() {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
        shadowFbo = shadowTexture = 0;
        shadowSize = 0;
    }
    // The shadow map of `size` texels a side, made or remade when the size changes.
    bool EnsureShadowMap(int size) {
        if (size == shadowSize && shadowFbo) return true;
        FreeShadowMap();
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture,
                               0);
        glDrawBuffer(GL_NONE);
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

    GLint At(GLuint program, const char* name) {
        auto& names = locations[program];
        auto it = names.find(std::string_view(name));
        if (it != names.end()) return it->second;
        return names[name] = glGetUniformLocation(program, name);
    }
    void Set(GLuint p, const char* n, int v) { glUniform1i(At(p, n), v); }
    void Set(GLuint p, const char* n, float v) { glUniform1f(At(p, n), v); }
    void Set(GLuint p, const char* n, Vec3 v) { glUniform3f(At(p, n), v.x, v.y, v.z); }
    void Set(GLuint p, const char* n, const Mat4& m) {
        glUniformMatrix4fv(At(p, n), 1, GL_FALSE, m.m);
    }

    GLuint MeshOf(const ShapeDraw& d) {
        switch (d.kind) {
            case 1:
                return sphere;
            case 2:
                return cylinder;
            case 3: {
                std::pair<int, int> key{static_cast<int>(std::lround(d.cap * 200)),
                                        static_cast<int>(std::lround(d.half * 200))};
                auto it = capsules.find(key);
                if (it != capsules.end()) return it->second;
                float cap = static_cast<float>(key.first) / 200,
                      half = static_cast<float>(key.second) / 200;
                return capsules[key] = Record([&] { EmitRounded(cap, half); });
            }
            default:
                return box;
        }
    }

    // Draws one shape with `program`, which has uModel (and, for the shape program, the rest).
    void DrawShape(GLuint program, const Renderer& r, bool full) {
        ShapeDraw d = ShapeOf(r);
        Transform& t = r.transform();
        Quat q = t.rotation();
        Mat4 model = TransformMatrix(t.position(), q, d.scale);
        Set(program, "uModel", model);
        if (full) {
            // Normals go through the rotation and the inverse scale.
            Vec3 cx = q * Vec3{SafeInverse(d.scale.x), 0, 0},
                 cy = q * Vec3{0, SafeInverse(d.scale.y), 0},
                 cz = q * Vec3{0, 0, SafeInverse(d.scale.z)};
            const float normal[9] = {cx.x, cx.y, cx.z, cy.x, cy.y, cy.z, cz.x, cz.y, cz.z};
            glUniformMatrix3fv(At(program, "uNormalMatrix"), 1, GL_FALSE, normal);
            Vec3 pattern = d.kind == 3 ? Vec3{d.scale.x, 1, d.scale.z} : d.scale;
            Set(program, "uPatternScale",
                Vec3{std::fabs(pattern.x), std::fabs(pattern.y), std::fabs(pattern.z)});
            Set(program, "uPattern", PatternIndex(r.texture));
            glUniform4f(At(program, "uColor"), r.color.r, r.color.g, r.color.b,
                        std::clamp(r.color.a, 0.0f, 1.0f));
        }
        glCallList(MeshOf(d));
    }
};

namespace {

struct Scene {
    std::vector<Renderer*> opaque, clear;
    std::vector<Renderer*> shadowOnly;  // cast shadows, never seen
    std::vector<ParticleSystem*> particles;
};

Scene Gather() {
    Scene s;
    for (Renderer* r : World::Get().FindObjectsOfType<Renderer>())
        (r->shadowOnly ? s.shadowOnly : r->color.a < 0.999f ? s.clear : s.opaque).push_back(r);
    for (ParticleSystem* p : World::Get().FindObjectsOfType<ParticleSystem>())
        if (p->isPlaying()) s.particles.push_back(p);
    return s;
}

float Hash(int i) {
    uint32_t x = static_cast<uint32_t>(i) * 747796405u + 2891336453u;
    x = ((x >> ((x >> 28) + 4)) ^ x) * 277803737u;
    return static_cast<float>((x >> 22) ^ x) / 4294967295.0f;
}

// The billboards of one particle system now: position, radius and colour with alpha.
void EmitParticles(const ParticleSystem& p, int count, Vec3 right, Vec3 up) {
    const float duration = std::max(p.duration, 0.05f);
    float age = static_cast<float>(Time::time() - p.startedAt());
    if (p.loop) age = std::fmod(age, duration);
    const Vec3 centre = p.transform().position();
    const float size = std::max(p.size, 0.01f);
    const bool smoke = p.rise > 0;
    glBegin(GL_QUADS);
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
        glColor4f(c.r, c.g, c.b, std::clamp(alpha * p.color.a, 0.0f, 1.0f));
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& cr : corners) {
            Vec3 v = pos + right * (cr[0] * radius) + up * (cr[1] * radius);
            glTexCoord2f(cr[0], cr[1]);
            glVertex3f(v.x, v.y, v.z);
        }
    }
    glEnd();
}

ViewSetup CameraView(const Camera& cam, int width, int height) {
    ViewSetup v;
    Transform& ct = cam.transform();
    v.eye = ct.position();
    v.rotation = ct.rotation();
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    float nearClip = std::max(cam.nearClip, 0.01f);
    v.farClip = std::max(cam.farClip, nearClip + 1);
    v.projection = PerspectiveMatrix(cam.fieldOfView, aspect, nearClip, v.farClip);
    v.tanHalfY = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * kDeg2Rad / 2);
    v.tanHalfX = v.tanHalfY * aspect;
    return v;
}

}  // namespace

SceneView::SceneView() : gpu_(std::make_unique<Gpu>()) {
}
SceneView::~SceneView() = default;

bool SceneView::ready() const {
    return gpu_->ready;
}

bool RendererBounds(Vec3& lo, Vec3& hi) {
    bool any = false;
    for (Renderer* r : World::Get().FindObjectsOfType<Renderer>()) {
        ShapeDraw d = ShapeOf(*r);
        Vec3 half =
            d.kind == 3
                ? Vec3{std::fabs(d.scale.x), 2 * (d.cap + d.half), std::fabs(d.scale.z)} * 0.5f
                : Vec3{std::fabs(d.scale.x), std::fabs(d.scale.y), std::fabs(d.scale.z)} * 0.5f;
        Transform& t = r->transform();
        Quat q = t.rotation();
        for (int corner = 0; corner < 8; ++corner) {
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
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(0, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

bool SceneView::Draw(int width, int height) {
    Gpu& g = *gpu_;
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Camera* cam = Camera::main();
    if (!cam || !cam->isActiveAndEnabled() || !g.ready) {
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return false;
    }
    const Quality& quality =
        kQualities[std::clamp(QualitySettings::level(), 0, QualitySettings::kLevels - 1)];
    ViewSetup view = CameraView(*cam, width, height);
    Scene scene = Gather();
    Vec3 fwd = view.rotation * Vec3::Forward(), right = view.rotation * Vec3::Right(),
         up = view.rotation * Vec3::Up();
    Mat4 viewProjection = view.projection * ViewMatrix(view.eye, view.rotation);

    // The sun's shadow map over the ground ahead of the eye.
    Mat4 lightViewProjection;
    bool shadows = quality.shadowSize > 0 && g.EnsureShadowMap(quality.shadowSize);
    if (shadows) {
        Vec3 flat{fwd.x, 0, fwd.z};
        flat = flat.Length() > 1e-3f ? flat.Normalized() : Vec3::Forward();
        Vec3 focus = Vec3{view.eye.x, 0, view.eye.z} + flat * (kShadowReach * 0.45f);
        Quat sunLook = Quat::LookRotation(-kSunDirection, Vec3::Forward());
        lightViewProjection =
            OrthoMatrix(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1, 400) *
            ViewMatrix(focus + kSunDirection * 200, sunLook);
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
        for (Renderer* r : scene.opaque)
            g.DrawShape(g.depth, *r, false);
        for (Renderer* r : scene.shadowOnly)
            g.DrawShape(g.depth, *r, false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, width, height);
    }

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
    glUseProgram(g.shape);
    g.Set(g.shape, "uViewProjection", viewProjection);
    g.Set(g.shape, "uLightViewProjection", lightViewProjection);
    g.Set(g.shape, "uSunDirection", kSunDirection);
    g.Set(g.shape, "uSunColor", kSunColor);
    g.Set(g.shape, "uSkyAmbient", kSkyAmbient);
    g.Set(g.shape, "uGroundAmbient", kGroundAmbient);
    g.Set(g.shape, "uEye", view.eye);
    g.Set(g.shape, "uFogColor", horizon);
    g.Set(g.shape, "uFogDensity", fogDensity);
    g.Set(g.shape, "uPatterns", quality.patterns ? 1 : 0);
    g.Set(g.shape, "uShadowTaps", shadows ? quality.shadowTaps : 0);
    g.Set(g.shape, "uShadowTexel", shadows ? 1.0f / static_cast<float>(g.shadowSize) : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? g.shadowTexture : 0);
    glActiveTexture(GL_TEXTURE0);
    g.Set(g.shape, "uShadowMap", 1);
    {
        std::vector<Light*> lights = World::Get().FindObjectsOfType<Light>();
        std::sort(lights.begin(), lights.end(), [&](Light* a, Light* b) {
            return Distance(a->transform().position(), view.eye) <
                   Distance(b->transform().position(), view.eye);
        });
        int n = std::min<int>(static_cast<int>(lights.size()), quality.pointLights);
        float pos[24] = {}, col[24] = {}, range[8] = {};
        for (int i = 0; i < n; ++i) {
            Vec3 p = lights[static_cast<size_t>(i)]->transform().position();
            const Light& l = *lights[static_cast<size_t>(i)];
            float k = std::max(l.intensity, 0.0f) * 0.35f;
            pos[3 * i] = p.x, pos[3 * i + 1] = p.y, pos[3 * i + 2] = p.z;
            col[3 * i] = l.color.r * k, col[3 * i + 1] = l.color.g * k,
                    col[3 * i + 2] = l.color.b * k;
            range[i] = std::max(l.range, 0.1f);
        }
        g.Set(g.shape, "uLightCount", n);
        glUniform3fv(g.At(g.shape, "uLightPosition"), 8, pos);
        glUniform3fv(g.At(g.shape, "uLightColor"), 8, col);
        glUniform1fv(g.At(g.shape, "uLightRange"), 8, range);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Nearest first, so that what lies behind is not shaded.
    std::sort(scene.opaque.begin(), scene.opaque.end(), [&](Renderer* x, Renderer* y) {
        return (x->transform().position() - view.eye).SqrLength() <
               (y->transform().position() - view.eye).SqrLength();
    });
    for (Renderer* r : scene.opaque)
        g.DrawShape(g.shape, *r, true);
    // The ground out to the horizon, just below y = 0, after the shapes: what they cover is not
    // shaded twice.
    if (view.eye.y > 0) {
        float size = view.farClip * 0.7f;
        g.Set(g.shape, "uModel", Mat4{});
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        glUniformMatrix3fv(g.At(g.shape, "uNormalMatrix"), 1, GL_FALSE, identity);
        g.Set(g.shape, "uPatternScale", Vec3::One());
        g.Set(g.shape, "uPattern", 1);
        glUniform4f(g.At(g.shape, "uColor"), 0.4f, 0.4f, 0.3f, 1);
        glBegin(GL_QUADS);
        glNormal3f(0, 1, 0);
        glVertex3f(view.eye.x - size, -0.05f, view.eye.z - size);
        glVertex3f(view.eye.x - size, -0.05f, view.eye.z + size);
        glVertex3f(view.eye.x + size, -0.05f, view.eye.z + size);
        glVertex3f(view.eye.x + size, -0.05f, view.eye.z - size);
        glEnd();
    }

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
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();

    glUseProgram(g.shape);
    // See-through shapes, then particles, without writing depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (Renderer* r : scene.clear)
        g.DrawShape(g.shape, *r, true);

    if (!scene.particles.empty()) {
        glUseProgram(g.particle);
        g.Set(g.particle, "uViewProjection", viewProjection);
        g.Set(g.particle, "uEye", view.eye);
        g.Set(g.particle, "uFogDensity", fogDensity);
        g.Set(g.particle, "uFogColor", horizon);
        for (ParticleSystem* p : scene.particles) {
            // Fire glows (added light); smoke and dust cover what is behind them.
            const float luminance = 0.3f * p->color.r + 0.6f * p->color.g + 0.1f * p->color.b;
            const bool additive = p->rise <= 0 && luminance > 0.45f;
            g.Set(g.particle, "uAdditive", additive ? 1 : 0);
            if (additive)
                glBlendFunc(GL_ONE, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            EmitParticles(*p, quality.particles, right, up);
        }
    }
    RestoreState(target, width, height);
    return true;
}

void SceneView::DrawPicture(int width, int height, const ViewSetup& view) {
    Gpu& g = *gpu_;
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!g.ready) return;
    Scene scene = Gather();
    Vec3 toViewer = -(view.rotation * Vec3::Forward());
    // Light from above and over the viewer's shoulder, so that the side shown is lit.
    Vec3 key = (toViewer + Vec3::Up() * 1.2f + view.rotation * Vec3::Right() * -0.5f).Normalized();
    glUseProgram(g.shape);
    g.Set(g.shape, "uViewProjection", view.projection * ViewMatrix(view.eye, view.rotation));
    g.Set(g.shape, "uLightViewProjection", Mat4{});
    g.Set(g.shape, "uSunDirection", key);
    g.Set(g.shape, "uSunColor", Vec3{0.95f, 0.92f, 0.86f});
    g.Set(g.shape, "uSkyAmbient", Vec3{0.55f, 0.57f, 0.62f});
    g.Set(g.shape, "uGroundAmbient", Vec3{0.3f, 0.3f, 0.3f});
    g.Set(g.shape, "uEye", view.eye);
    g.Set(g.shape, "uFogColor", Vec3{});
    g.Set(g.shape, "uFogDensity", 0.0f);
    g.Set(g.shape, "uPatterns", 1);
    g.Set(g.shape, "uShadowTaps", 0);
    g.Set(g.shape, "uLightCount", 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    for (Renderer* r : scene.opaque)
        g.DrawShape(g.shape, *r, true);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (Renderer* r : scene.clear)
        g.DrawShape(g.shape, *r, true);
    RestoreState(target, width, height);
}

}  // namespace eng::desktop
