/*
 * Draws the recorded shapes and labels into an ImGui draw list, turning reference-screen
 * coordinates into window pixels through UiScale. Shapes go first, so text lies on top of them.
 * The bounds helpers repeat the arithmetic of Draw, so what they report matches what is drawn only
 * while both change together.
 */
#include "engine/desktop/desktop_gui.h"

#include <imgui.h>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/desktop/fonts.h"

namespace eng::desktop {

namespace {
// A label wraps at the right edge of its rectangle, as a label of that width does.
float WrapWidth(const GuiLabel& l, const UiScale& scale) {
    // ImGui takes a wrap width of 0 as no wrapping, so a label without a width stays on one line.
    return l.rect.width > 0 ? l.rect.width * scale.scale : 0.0f;
}
}  // namespace

void DesktopGui::Draw(ImDrawList& dl, const UiScale& scale, const Fonts& fonts) const {
    for (const GuiShape& s : shapes()) {
        ImU32 colour = ImGui::ColorConvertFloat4ToU32(
            ImVec4(s.color.r, s.color.g, s.color.b, std::clamp(s.color.a, 0.0f, 1.0f)));
        // In a small window a scaled line could get thinner than a pixel; 2 at scale 0.25 would be
        // 0.5 and is drawn as 1.
        float thick = std::max(s.thickness * scale.scale, 1.0f);
        Vec2 a = scale.ToWindow(s.a);
        switch (s.kind) {
            case GuiShape::Kind::Line: {
                Vec2 b = scale.ToWindow(s.b);
                dl.AddLine(ImVec2(a.x, a.y), ImVec2(b.x, b.y), colour, thick);
                break;
            }
            case GuiShape::Kind::Rect: {
                const ScreenRect r = ShapeBounds(s, scale);
                dl.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), colour);
                break;
            }
            case GuiShape::Kind::Arc: {
                // Degrees clockwise from the top of the screen to ImGui's radians from +x.
                constexpr float kRad = 3.14159265f / 180.0f;
                // ImGui's angles start at +x and grow clockwise, as y points down. Taking off 90
                // turns 0 degrees into -90, the top, and 90 into 0, the right.
                float from = (s.fromDegrees - 90) * kRad, to = (s.toDegrees - 90) * kRad;
                dl.PathArcTo(ImVec2(a.x, a.y), s.radius * scale.scale, from, to, 24);
                dl.PathStroke(colour, 0, thick);
                break;
            }
        }
    }
    for (const GuiLabel& l : labels()) {
        if (l.text.empty()) continue;
        Vec2 p = scale.ToWindow(Vec2{l.rect.x, l.rect.y});
        // A font size of 0 or less counts as 1 before scaling.
        float size = std::max(1, l.fontSize) * scale.scale;
        ImU32 colour = ImGui::ColorConvertFloat4ToU32(
            ImVec4(l.color.r, l.color.g, l.color.b, std::clamp(l.color.a, 0.0f, 1.0f)));
        dl.AddText(fonts.Pick(size), size, ImVec2(p.x, p.y), colour, l.text.data(),
                   l.text.data() + l.text.size(), WrapWidth(l, scale));
    }
}

ScreenRect DesktopGui::LabelBounds(const GuiLabel& l, const UiScale& scale, const Fonts& fonts) {
    Vec2 p = scale.ToWindow(Vec2{l.rect.x, l.rect.y});
    float size = std::max(1, l.fontSize) * scale.scale;
    ImVec2 extent = fonts.Pick(size)->CalcTextSizeA(size, FLT_MAX, WrapWidth(l, scale),
                                                    l.text.data(), l.text.data() + l.text.size());
    return {p.x, p.y, extent.x, extent.y};
}

ScreenRect DesktopGui::ShapeBounds(const GuiShape& s, const UiScale& scale) {
    // A rectangle keeps its width and height in b, not its opposite corner, unlike a line, where b
    // is the end point.
    return scale.ToWindow(ScreenRect{s.a.x, s.a.y, s.b.x, s.b.y});
}

}  // namespace eng::desktop
