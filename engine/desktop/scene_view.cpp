#include "engine/desktop/scene_view.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gameobject.h"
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

void DrawBox() {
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
void DrawRounded(float cap, float half) {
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

void DrawShape(const Renderer& r, Vec3 worldScale) {
    Vec3 s = Scale(r.size, worldScale);
    if (r.shape == "sphere") {
        glScalef(s.x, s.y, s.z);
        DrawRounded(0.5f, 0);
    } else if (r.shape == "capsule") {
        // Height along y; the caps are as round as the capsule is wide.
        float width = std::max(std::fabs(s.x), std::fabs(s.z));
        float height = std::max(std::fabs(s.y), width);
        glScalef(s.x, 1, s.z);
        DrawRounded(width / 2, (height - width) / 2);
    } else {
        glScalef(s.x, s.y, s.z);
        DrawBox();
    }
}

void DrawGrid(Vec3 eye) {
    // One-metre lines at y = 0 around the eye, fading out with distance so that the far grid
    // does not shimmer.
    constexpr int kHalf = 60, kStep = 5;
    float cx = std::round(eye.x), cz = std::round(eye.z);
    auto alpha = [&](float x, float z, bool major) {
        float d = std::sqrt((x - eye.x) * (x - eye.x) + (z - eye.z) * (z - eye.z));
        float fade = std::clamp(1 - d / static_cast<float>(kHalf), 0.0f, 1.0f);
        return (major ? 0.5f : 0.28f) * fade * fade;
    };
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    for (int i = -kHalf; i <= kHalf; ++i) {
        bool major = (static_cast<int>(cx) + i) % 10 == 0;
        for (int j = -kHalf; j < kHalf; j += kStep) {
            float x = cx + static_cast<float>(i);
            float z0 = cz + static_cast<float>(j), z1 = z0 + kStep;
            glColor4f(0.85f, 0.9f, 0.85f, alpha(x, z0, major));
            glVertex3f(x, 0.002f, z0);
            glColor4f(0.85f, 0.9f, 0.85f, alpha(x, z1, major));
            glVertex3f(x, 0.002f, z1);
        }
        major = (static_cast<int>(cz) + i) % 10 == 0;
        for (int j = -kHalf; j < kHalf; j += kStep) {
            float z = cz + static_cast<float>(i);
            float x0 = cx + static_cast<float>(j), x1 = x0 + kStep;
            glColor4f(0.85f, 0.9f, 0.85f, alpha(x0, z, major));
            glVertex3f(x0, 0.002f, z);
            glColor4f(0.85f, 0.9f, 0.85f, alpha(x1, z, major));
            glVertex3f(x1, 0.002f, z);
        }
    }
    glEnd();
}

// The ground below the horizon as a backdrop: drawn without depth, so that it hides nothing that
// lies below y = 0.
void DrawGroundBackdrop(Vec3 eye, float farClip) {
    float size = farClip * 0.7f;
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBegin(GL_QUADS);
    glColor4f(0.36f, 0.40f, 0.35f, 1);
    glVertex3f(eye.x - size, 0, eye.z - size);
    glVertex3f(eye.x - size, 0, eye.z + size);
    glVertex3f(eye.x + size, 0, eye.z + size);
    glVertex3f(eye.x + size, 0, eye.z - size);
    glEnd();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void DrawParticles(const ParticleSystem& p) {
    // A burst of points flying out of the object and fading, repeating while it plays.
    constexpr int kCount = 48;
    Vec3 c = p.transform().position();
    float t = static_cast<float>(std::fmod(Time::time(), 1.0));
    glDisable(GL_LIGHTING);
    glPointSize(4);
    glBegin(GL_POINTS);
    for (int i = 0; i < kCount; ++i) {
        // Fixed directions spread over the sphere (golden-angle spiral).
        float k = (static_cast<float>(i) + 0.5f) / kCount;
        float y = 1 - 2 * k, r = std::sqrt(std::max(0.0f, 1 - y * y));
        float a = static_cast<float>(i) * 2.39996f;
        float phase = std::fmod(t + static_cast<float>(i % 7) / 7.0f, 1.0f);
        Vec3 d{r * std::cos(a), y, r * std::sin(a)};
        Vec3 q = c + d * (0.2f + 1.3f * phase);
        glColor4f(p.color.r, p.color.g, p.color.b, p.color.a * (1 - phase));
        glVertex3f(q.x, q.y, q.z);
    }
    glEnd();
}

void SetupLights() {
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const float ambient[] = {0.35f, 0.35f, 0.38f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // A sun from above, slightly from the side and the back.
    const float sunDir[] = {0.35f, 1.0f, -0.45f, 0};
    const float sun[] = {0.75f, 0.73f, 0.68f, 1};
    const float none[] = {0, 0, 0, 1};
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, sunDir);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, sun);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    // The scene's lights as point lights, as many as the fixed pipeline has.
    int index = 1;
    for (Light* l : World::Get().FindObjectsOfType<Light>()) {
        if (index >= 8) break;
        GLenum id = GL_LIGHT0 + static_cast<GLenum>(index++);
        Vec3 p = l->transform().position();
        float i = std::max(l->intensity, 0.0f);
        const float pos[] = {p.x, p.y, p.z, 1};
        const float col[] = {l->color.r * i, l->color.g * i, l->color.b * i, 1};
        glEnable(id);
        glLightfv(id, GL_POSITION, pos);
        glLightfv(id, GL_DIFFUSE, col);
        glLightfv(id, GL_AMBIENT, none);
        glLightfv(id, GL_SPECULAR, none);
        float range = std::max(l->range, 0.1f);
        glLightf(id, GL_CONSTANT_ATTENUATION, 1);
        glLightf(id, GL_LINEAR_ATTENUATION, 0);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 25.0f / (range * range));
    }
    for (; index < 8; ++index)
        glDisable(GL_LIGHT0 + static_cast<GLenum>(index));
}

}  // namespace

bool SceneView::Draw(int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Camera* cam = Camera::main();
    if (!cam || !cam->isActiveAndEnabled()) {
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return false;
    }
    glClearColor(0.52f, 0.66f, 0.82f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Transform& ct = cam->transform();
    Vec3 eye = ct.position();
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    float nearClip = std::max(cam->nearClip, 0.01f);
    float farClip = std::max(cam->farClip, nearClip + 1);
    Mat4 proj = PerspectiveMatrix(cam->fieldOfView, aspect, nearClip, farClip);
    Mat4 view = ViewMatrix(eye, ct.rotation());

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(proj.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m);

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);

    if (eye.y > 0) DrawGroundBackdrop(eye, farClip);
    DrawGrid(eye);
    SetupLights();

    // Opaque shapes first, then the see-through ones without writing depth.
    std::vector<Renderer*> clear;
    for (Renderer* r : World::Get().FindObjectsOfType<Renderer>()) {
        if (r->color.a < 0.999f) {
            clear.push_back(r);
            continue;
        }
        Transform& t = r->transform();
        Mat4 model = TransformMatrix(t.position(), t.rotation(), Vec3::One());
        glPushMatrix();
        glMultMatrixf(model.m);
        glColor4f(r->color.r, r->color.g, r->color.b, 1);
        DrawShape(*r, t.lossyScale());
        glPopMatrix();
    }
    glDepthMask(GL_FALSE);
    for (Renderer* r : clear) {
        Transform& t = r->transform();
        Mat4 model = TransformMatrix(t.position(), t.rotation(), Vec3::One());
        glPushMatrix();
        glMultMatrixf(model.m);
        glColor4f(r->color.r, r->color.g, r->color.b, std::max(r->color.a, 0.0f));
        DrawShape(*r, t.lossyScale());
        glPopMatrix();
    }
    for (ParticleSystem* p : World::Get().FindObjectsOfType<ParticleSystem>())
        if (p->isPlaying()) DrawParticles(*p);
    glDepthMask(GL_TRUE);

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    return true;
}

}  // namespace eng::desktop
