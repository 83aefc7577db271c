// The 3D view: every active Renderer as a lit, coloured box, sphere or capsule, seen from the
// main camera, over a ground grid, with playing particle bursts as points. Legacy fixed-function
// OpenGL keeps it small.
#pragma once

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

// The world-space ray through a point of a viewport of `width` x `height` (top-left origin).
void ViewportRay(Vec3 eye, Quat rotation, float fovDegrees, float width, float height, Vec2 point,
                 Vec3& origin, Vec3& direction);

class SceneView {
public:
    // Draws the world into the current viewport of `width` x `height` pixels. False when there
    // is no main camera (only the background is drawn).
    bool Draw(int width, int height);
};

}  // namespace eng::desktop
