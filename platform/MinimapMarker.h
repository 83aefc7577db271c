// The minimap's marker of an object; the minimap draws every visible marker around the player.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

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

// Draws the visible markers within `range` of the player as labels in a corner of the screen.
class Minimap : public eng::Component {
public:
    float range = 60;
    float size = 160;  // pixels
    BRASTION_FIELDS(Minimap, range, size)
    void DrawGui(eng::Gui& gui) override;
};

}  // namespace plat
