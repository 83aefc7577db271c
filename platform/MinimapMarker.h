// The minimap's marker of an object; the minimap draws every visible marker around the player.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

#include <vector>

namespace plat {

class MinimapMarker : public eng::Component {
public:
    eng::Color color{1, 0, 0, 1};
    bool hidden = false;

    BRASTION_FIELDS(MinimapMarker, color, hidden)
    BRASTION_HANDLERS(MinimapMarker, Hide, Show, RemoveNow)

    void Hide() { hidden = true; }
    void Show() { hidden = false; }
    // Removes the marker at once: it no longer shows and its component is destroyed.
    void RemoveNow();
};

// The radar in the screen's top right corner: a framed square, turned with the player (ahead is
// up), showing the walls around the player and the visible markers within `range` as dots. The
// walls are the footprints of the level's fixed box colliders at the player's height (a floor or
// a roof is not a wall); what moves or carries a marker is not one.
class Minimap : public eng::Component {
public:
    float range = 60;
    float size = 160;  // pixels
    BRASTION_FIELDS(Minimap, range, size)
    void DrawGui(eng::Gui& gui) override;

    // A wall's footprint: its four corners on the ground (x, z), and its height span.
    struct Wall {
        eng::Vec2 corners[4];
        float bottom = 0, top = 0;
        eng::Vec2 low, high;  // the corners' bounds on the ground
    };
    // The walls known now; gathered again every second, as targets fall and wrecks come to rest.
    const std::vector<Wall>& walls() const { return walls_; }

private:
    void GatherWalls();
    std::vector<Wall> walls_;
    double gatheredAt_ = -1;
};

}  // namespace plat
