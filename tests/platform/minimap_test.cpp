// The radar: a framed square in the screen's top right corner, turned with the player, with the
// walls at the player's height and the markers in range, shown while play runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/application.h"
#include "engine/gui.h"
#include "engine/time.h"
#include "platform/MinimapMarker.h"
#include "platform_world.h"

namespace platform_test {
namespace {

using MinimapTest = PlatformWorld;

bool SameColour(const eng::Color& a, const eng::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(MinimapTest, ShowsWallsAndMarkersAroundThePlayerWhilePlayRuns) {
    BuildScene(R"({"objects": [
  {"name": "Map", "components": [{"type": "Minimap", "range": 60, "size": 160}]},
  {"name": "Player", "tag": "Player", "components": [{"type": "PlayerBody"}]},
  {"name": "Near", "transform": {"position": [0, 0, 30]},
   "components": [{"type": "MinimapMarker", "color": [0, 1, 0, 1]}]},
  {"name": "Far", "transform": {"position": [0, 0, 90]},
   "components": [{"type": "MinimapMarker", "color": [0, 0, 1, 1]}]},
  {"name": "Wall", "transform": {"position": [0, 1.5, 20]},
   "components": [{"type": "BoxCollider", "size": [10, 3, 1]}]},
  {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "Crate", "transform": {"position": [-20, 0.5, 0]},
   "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}
]})");
    Step();
    auto* map = world().Find("Map")->GetComponent<plat::Minimap>();
    eng::HeadlessGui gui;
    map->DrawGui(gui);

    // The wall and the floor are fixed; the crate moves. Only the wall stands at the player's
    // height and is drawn.
    ASSERT_EQ(map->walls().size(), 2u);
    const float cx = eng::Screen::width() - 90, cy = 90;  // the frame's centre
    // The wall, 20 m ahead, is drawn above the centre: its four sides are lines at y < cy. The
    // frame and the player's arrow are lines too, around or at the centre.
    const auto& shapes = gui.shapes();
    int wallLines = 0;
    for (const eng::GuiShape& s : shapes)
        if (s.kind == eng::GuiShape::Kind::Line && s.a.y < cy - 20 && s.b.y < cy - 20 &&
            s.a.y > cy - 79 && s.b.y > cy - 79)
            ++wallLines;
    EXPECT_EQ(wallLines, 4);
    // A dot for the near marker, in its colour, ahead; none for the far one.
    auto dots = std::count_if(shapes.begin(), shapes.end(), [](const eng::GuiShape& s) {
        return s.kind == eng::GuiShape::Kind::Rect && s.b.x == 6;
    });
    EXPECT_EQ(dots, 1);
    for (const eng::GuiShape& s : shapes)
        if (s.kind == eng::GuiShape::Kind::Rect && s.b.x == 6) {
            EXPECT_TRUE(SameColour(s.color, {0, 1, 0, 1}));
            EXPECT_NEAR(s.a.x + 3, cx, 0.01);
            EXPECT_NEAR(s.a.y + 3, cy - 40, 0.01);  // 30 of 60 m: half way to the top
        }
    // The backdrop spans the frame.
    EXPECT_EQ(shapes.front().kind, eng::GuiShape::Kind::Rect);
    EXPECT_EQ(shapes.front().b.x, 160);

    // Turned right, the wall lies to the left on the map.
    world().Find("Player")->transform.SetEulerAngles({0, 90, 0});
    gui.BeginFrame();
    map->DrawGui(gui);
    wallLines = 0;
    for (const eng::GuiShape& s : gui.shapes())
        if (s.kind == eng::GuiShape::Kind::Line && s.a.x < cx - 20 && s.b.x < cx - 20 &&
            s.a.x > cx - 79 && s.b.x > cx - 79)
            ++wallLines;
    EXPECT_EQ(wallLines, 4);

    // A pause menu, a shop or a video stops play and covers the game: no map over it.
    eng::Time::SetTimeScale(0);
    gui.BeginFrame();
    map->DrawGui(gui);
    EXPECT_TRUE(gui.shapes().empty());
    EXPECT_TRUE(gui.labels().empty());
    eng::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace platform_test
