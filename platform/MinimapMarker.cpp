#include "platform/MinimapMarker.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/gui.h"
#include "engine/physics.h"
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

namespace {

// Cuts the segment a-b to the square of centre c and half side h (Liang-Barsky); false when
// nothing of it is inside.
bool ClipToSquare(eng::Vec2& a, eng::Vec2& b, eng::Vec2 c, float h) {
    float t0 = 0, t1 = 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - (c.x - h), (c.x + h) - a.x, a.y - (c.y - h), (c.y + h) - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const eng::Vec2 from = a;
    a = {from.x + t0 * dx, from.y + t0 * dy};
    b = {from.x + t1 * dx, from.y + t1 * dy};
    return true;
}

constexpr eng::Color kBackdrop{0.05f, 0.08f, 0.06f, 0.6f};
constexpr eng::Color kFrame{0.75f, 0.7f, 0.5f, 0.9f};
constexpr eng::Color kWallColour{0.8f, 0.85f, 0.8f, 0.85f};
constexpr eng::Color kPlayerColour{1, 1, 1, 1};
constexpr double kWallRefreshSeconds = 1;

}  // namespace

void Minimap::GatherWalls() {
    walls_.clear();
    for (eng::BoxCollider* box : eng::World::Get().FindObjectsOfType<eng::BoxCollider>()) {
        if (box->isTrigger) continue;
        eng::GameObject& o = box->gameObject();
        if (o.GetComponentInParent<eng::Rigidbody>() || o.GetComponentInParent<MinimapMarker>() ||
            o.GetComponentInParent<PlayerBody>())
            continue;
        const eng::Transform& t = box->transform();
        const eng::Vec3 h = box->size * 0.5f;
        Wall w;
        const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
        float lo = 1e30f, hi = -1e30f;
        w.low = {1e30f, 1e30f};
        w.high = {-1e30f, -1e30f};
        for (int i = 0; i < 4; ++i) {
            const eng::Vec3 p =
                t.TransformPoint(box->center + eng::Vec3{sx[i] * h.x, 0, sz[i] * h.z});
            w.corners[i] = {p.x, p.z};
            w.low = {std::min(w.low.x, p.x), std::min(w.low.y, p.z)};
            w.high = {std::max(w.high.x, p.x), std::max(w.high.y, p.z)};
        }
        for (float sy : {-1.0f, 1.0f}) {
            const float y = t.TransformPoint(box->center + eng::Vec3{0, sy * h.y, 0}).y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        w.bottom = lo;
        w.top = hi;
        walls_.push_back(w);
    }
}

void Minimap::DrawGui(eng::Gui& gui) {
    // While play is stopped a menu or a panel covers the game (pause, shops, more options, a
    // video): the map waits under it instead of showing on top.
    if (eng::Time::timeScale() == 0) return;
    PlayerBody* player = PlayerBody::Find();
    if (!player || range <= 0) return;
    if (gatheredAt_ < 0 || eng::Time::time() - gatheredAt_ >= kWallRefreshSeconds ||
        eng::Time::time() < gatheredAt_) {
        GatherWalls();
        gatheredAt_ = eng::Time::time();
    }
    const eng::Transform& pt = player->transform();
    const eng::Vec3 origin = pt.position();
    // The map turns with the player: its forward is up on the screen.
    eng::Vec3 fwd = pt.forward(), right = pt.right();
    fwd.y = right.y = 0;
    fwd = fwd.Normalized();
    right = right.Normalized();
    // In the top right corner of the screen, whatever its shape.
    const eng::Vec2 margin = eng::UiScreen::margin();
    const float half = size / 2, cx = eng::Screen::width() - half - 10 + margin.x,
                cy = half + 10 - margin.y;
    const eng::Vec2 centre{cx, cy};
    auto toMap = [&](float wx, float wz) {
        const eng::Vec3 d{wx - origin.x, 0, wz - origin.z};
        return eng::Vec2{cx + eng::Dot(d, right) / range * half,
                         cy - eng::Dot(d, fwd) / range * half};
    };

    gui.FillRect({cx - half, cy - half, size, size}, kBackdrop);
    // The walls standing at the player's height, cut to the frame.
    const float chestLow = origin.y + 0.4f, chestHigh = origin.y + 1.6f;
    // However the map is turned, it shows nothing farther than its corners.
    const float reach = range * 1.4143f;
    for (const Wall& w : walls_) {
        if (w.top < chestLow || w.bottom > chestHigh) continue;
        if (w.high.x < origin.x - reach || w.low.x > origin.x + reach ||
            w.high.y < origin.z - reach || w.low.y > origin.z + reach)
            continue;
        for (int i = 0; i < 4; ++i) {
            const eng::Vec2& p = w.corners[i];
            const eng::Vec2& q = w.corners[(i + 1) % 4];
            eng::Vec2 a = toMap(p.x, p.y), b = toMap(q.x, q.y);
            if (ClipToSquare(a, b, centre, half)) gui.Line(a, b, 1.5f, kWallColour);
        }
    }
    // The markers in range as dots.
    for (MinimapMarker* m : eng::World::Get().FindObjectsOfType<MinimapMarker>()) {
        if (m->hidden || &m->gameObject() == &player->gameObject()) continue;
        const eng::Vec3 p = m->transform().position();
        const eng::Vec3 d = p - origin;
        if (std::sqrt(d.x * d.x + d.z * d.z) > range) continue;
        const eng::Vec2 s = toMap(p.x, p.z);
        if (std::abs(s.x - cx) > half - 3 || std::abs(s.y - cy) > half - 3) continue;
        gui.FillRect({s.x - 3, s.y - 3, 6, 6}, m->color);
    }
    // The player: an arrow at the centre, pointing ahead.
    gui.Line({cx, cy - 7}, {cx - 5, cy + 5}, 2, kPlayerColour);
    gui.Line({cx, cy - 7}, {cx + 5, cy + 5}, 2, kPlayerColour);
    gui.Line({cx - 5, cy + 5}, {cx + 5, cy + 5}, 2, kPlayerColour);
    // The frame.
    const eng::Vec2 tl{cx - half, cy - half}, tr{cx + half, cy - half}, br{cx + half, cy + half},
        bl{cx - half, cy + half};
    gui.Line(tl, tr, 2, kFrame);
    gui.Line(tr, br, 2, kFrame);
    gui.Line(br, bl, 2, kFrame);
    gui.Line(bl, tl, 2, kFrame);
}

}  // namespace plat
