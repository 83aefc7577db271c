// The 3D view: every active Renderer as a shaded box, sphere, capsule or cylinder with its
// procedural surface pattern, seen from the main camera under a sky gradient. A sun casts shadows
// through a shadow map, the scene's lights are point lights, distance fog blends into the horizon,
// and playing particle systems are camera-facing billboards. The gun in the player's hands is drawn
// in front of the world, so that it never enters a wall. The quality level chooses the shadow
// resolution and filtering, the surface patterns, the particle counts and the size the view is
// drawn at before it is scaled up. Written against what OpenGL ES 3.0, WebGL 2 and OpenGL 3.3
// core share (gl.h): each shape's mesh is in buffers made once, shapes of one mesh are one
// instanced draw, and what the camera cannot see is not drawn.
#pragma once

#include <memory>

#include "engine/math.h"

namespace eng {
class Camera;
}

namespace eng::desktop {

// Column-major 4 x 4 matrix, as OpenGL takes it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    // The point after the projective divide (x, y, z in -1..1 when on screen); w is returned
    // separately so that points behind the eye can be told apart.
    Vec3 Project(Vec3 p, float* w = nullptr) const;
};

// Position, rotation and scale as one matrix.
Mat4 TransformMatrix(Vec3 position, Quat rotation, Vec3 scale);
// From world space to OpenGL eye space for an eye at `position` looking along its rotation's
// forward (+z), with +y up and +x to the right.
Mat4 ViewMatrix(Vec3 position, Quat rotation);
// Perspective with a vertical field of view in degrees.
Mat4 PerspectiveMatrix(float fovDegrees, float aspect, float nearClip, float farClip);
// Orthographic over the box from (left, bottom, -far) to (right, top, -near) of eye space.
Mat4 OrthoMatrix(float left, float right, float bottom, float top, float nearClip, float farClip);

// The world-space ray through a point of a viewport of `width` x `height` (top-left origin).
void ViewportRay(Vec3 eye, Quat rotation, float fovDegrees, float width, float height, Vec2 point,
                 Vec3& origin, Vec3& direction);

// A camera for one drawing: its pose, lens and projection.
struct ViewSetup {
    Vec3 eye;
    Quat rotation;
    Mat4 projection;
    bool orthographic = false;
    float tanHalfX = 1, tanHalfY = 1;  // perspective: the lens's half extents at distance 1
    float farClip = 500;
};

// What the last drawing took.
struct SceneStats {
    int drawCalls = 0;
    int shapes = 0;  // shape instances drawn, in every pass
};

class SceneView {
public:
    SceneView();
    ~SceneView();  // frees its GL objects: the GL context must still be current
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    // Draws the world into the current framebuffer's viewport of `width` x `height` pixels, at
    // the quality level in force. False when there is no main camera (only the background is
    // drawn).
    bool Draw(int width, int height);
    // Draws every active Renderer seen from `view` over a clear background (alpha 0) without
    // sky, ground or fog: a picture of a model.
    void DrawPicture(int width, int height, const ViewSetup& view);
    // False when the shaders did not build (the view then draws nothing but its background).
    bool ready() const;
    const SceneStats& stats() const;
    // The share of the viewport's width and height the view is drawn at, at a quality level.
    static float RenderScale(int quality);

private:
    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
};

// The world-space box that every active Renderer's shape lies within; false when there is none.
bool RendererBounds(Vec3& min, Vec3& max);

}  // namespace eng::desktop
