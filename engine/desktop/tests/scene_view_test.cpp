// The 3D view's camera math: what lies ahead is in the middle of the screen, right is right, up is
// up, and a pointer's ray goes through what is drawn under it.
#include <gtest/gtest.h>

#include "engine/desktop/scene_view.h"

namespace eng::desktop {
namespace {

struct Pose {
    Vec3 eye;
    Quat rotation;
};

Vec3 OnScreen(const Pose& p, Vec3 point, float* w = nullptr) {
    Mat4 m = PerspectiveMatrix(60, 16.0f / 9.0f, 0.1f, 500) * ViewMatrix(p.eye, p.rotation);
    return m.Project(point, w);
}

TEST(SceneViewMathTest, ThePointsAroundTheCameraLandWhereThePlayerExpects) {
    Pose poses[] = {
        {{0, 1.6f, -10}, Quat::Identity()},
        {{3, 2, 4}, Quat::Euler(0, 90, 0)},
        {{-1, 5, 2}, Quat::Euler(30, -45, 0)},
    };
    for (const Pose& p : poses) {
        Vec3 fwd = p.rotation * Vec3::Forward(), right = p.rotation * Vec3::Right(),
             up = p.rotation * Vec3::Up();
        float w = 0;
        Vec3 ahead = OnScreen(p, p.eye + fwd * 5, &w);
        EXPECT_NEAR(ahead.x, 0, 1e-4);
        EXPECT_NEAR(ahead.y, 0, 1e-4);
        EXPECT_GT(w, 0);
        EXPECT_GT(ahead.z, -1);
        EXPECT_LT(ahead.z, 1);
        EXPECT_GT(OnScreen(p, p.eye + fwd * 5 + right).x, 0.1f);
        EXPECT_GT(OnScreen(p, p.eye + fwd * 5 + up).y, 0.1f);
        OnScreen(p, p.eye - fwd * 5, &w);
        EXPECT_LT(w, 0);  // behind the eye
        // Nearer is less deep.
        EXPECT_LT(OnScreen(p, p.eye + fwd * 2).z, OnScreen(p, p.eye + fwd * 20).z);
    }
}

TEST(SceneViewMathTest, AViewportRayPassesThroughWhatIsDrawnAtThatPoint) {
    Pose p{{2, 3, -4}, Quat::Euler(15, 20, 0)};
    const float w = 1280, h = 720;
    Vec3 target = p.eye + p.rotation * Vec3{1.5f, -0.8f, 7};
    Vec3 ndc = OnScreen(p, target);
    Vec2 pixel{(ndc.x + 1) / 2 * w, (1 - ndc.y) / 2 * h};
    Vec3 origin, dir;
    ViewportRay(p.eye, p.rotation, 60, w, h, pixel, origin, dir);
    Vec3 toTarget = (target - origin).Normalized();
    EXPECT_NEAR(Dot(dir, toTarget), 1, 1e-5);
}

TEST(SceneViewMathTest, ATransformMatrixPlacesRotatesAndScales) {
    Mat4 m = TransformMatrix({1, 2, 3}, Quat::Euler(0, 90, 0), {2, 2, 2});
    Vec3 p = m.Project({0, 0, 1});  // forward one unit: turned to +x, doubled
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
}

}  // namespace
}  // namespace eng::desktop
