#include "platform/MinimapMarker.h"

#include <cmath>

#include "engine/application.h"
#include "engine/gui.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "platform/PlayerBody.h"

namespace plat {

BRASTION_COMPONENT(MinimapMarker)
BRASTION_COMPONENT(Minimap)

void MinimapMarker::RemoveNow() {
    hidden = true;
    eng::World::Get().Destroy(this);
}

void Minimap::DrawGui(eng::Gui& gui) {
    // While play is stopped a menu or a panel covers the game (pause, shops, more options, a
    // video): the map waits under it instead of showing on top.
    if (eng::Time::timeScale() == 0) return;
    PlayerBody* player = PlayerBody::Find();
    if (!player || range <= 0) return;
    const eng::Transform& pt = player->transform();
    const eng::Vec3 origin = pt.position();
    // The map turns with the player: its forward is up on the screen.
    const eng::Vec3 fwd = pt.forward(), right = pt.right();
    // In the top right corner of the screen, whatever its shape.
    const eng::Vec2 margin = eng::UiScreen::margin();
    const float half = size / 2, cx = eng::Screen::width() - half - 10 + margin.x,
                cy = half + 10 - margin.y;
    gui.Label({cx - 4, cy - 7, 8, 14}, "+", 14, {1, 1, 1, 1});
    for (MinimapMarker* m : eng::World::Get().FindObjectsOfType<MinimapMarker>()) {
        if (m->hidden || &m->gameObject() == &player->gameObject()) continue;
        eng::Vec3 d = m->transform().position() - origin;
        float x = eng::Dot(d, right), z = eng::Dot(d, fwd);
        if (std::sqrt(x * x + z * z) > range) continue;
        float sx = cx + x / range * half, sy = cy - z / range * half;
        gui.Label({sx - 4, sy - 7, 8, 14}, "o", 14, m->color);
    }
}

}  // namespace plat
