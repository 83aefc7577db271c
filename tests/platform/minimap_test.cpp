// The minimap: the player's place and the markers in range, in the screen's top right corner,
// shown while play runs.
#include <gtest/gtest.h>

#include "engine/gui.h"
#include "engine/time.h"
#include "platform/MinimapMarker.h"
#include "platform_fixture.h"

namespace platform_test {
namespace {

using MinimapTest = PlatformWorld;

TEST_F(MinimapTest, ShowsTheMarkersInRangeWhilePlayRunsAndNotOverAMenu) {
    BuildScene(R"({"objects": [
  {"name": "Map", "components": [{"type": "Minimap", "range": 60}]},
  {"name": "Player", "tag": "Player", "components": [{"type": "PlayerBody"}]},
  {"name": "Near", "transform": {"position": [0, 0, 30]}, "components": [{"type": "MinimapMarker"}]},
  {"name": "Far", "transform": {"position": [0, 0, 90]}, "components": [{"type": "MinimapMarker"}]}
]})");
    Step();
    auto* map = world().Find("Map")->GetComponent<plat::Minimap>();
    eng::HeadlessGui gui;
    map->DrawGui(gui);
    ASSERT_EQ(gui.labels().size(), 2u);  // the player's cross and the near marker
    EXPECT_EQ(gui.labels()[0].text, "+");
    EXPECT_EQ(gui.labels()[1].text, "o");
    // Ahead of the player is up on the map.
    EXPECT_LT(gui.labels()[1].rect.y, gui.labels()[0].rect.y);

    // A pause menu, a shop or a video stops play and covers the game: no map over it.
    eng::Time::SetTimeScale(0);
    gui.BeginFrame();
    map->DrawGui(gui);
    EXPECT_TRUE(gui.labels().empty());
    eng::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace platform_test
