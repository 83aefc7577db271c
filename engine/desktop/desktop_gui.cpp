#include "engine/desktop/desktop_gui.h"

#include <imgui.h>
#include <algorithm>

#include "engine/desktop/fonts.h"

namespace eng::desktop {

void DesktopGui::Draw(ImDrawList& dl, const UiScale& scale, const Fonts& fonts) const {
    for (const GuiLabel& l : labels()) {
        if (l.text.empty()) continue;
        Vec2 p = scale.ToWindow(Vec2{l.rect.x, l.rect.y});
        float size = std::max(1, l.fontSize) * scale.scale;
        ImU32 colour = ImGui::ColorConvertFloat4ToU32(
            ImVec4(l.color.r, l.color.g, l.color.b, std::clamp(l.color.a, 0.0f, 1.0f)));
        // A label wraps at the right edge of its rectangle, as a label of that width does.
        float wrap = l.rect.width > 0 ? l.rect.width * scale.scale : 0.0f;
        dl.AddText(fonts.Pick(size), size, ImVec2(p.x, p.y), colour, l.text.data(),
                   l.text.data() + l.text.size(), wrap);
    }
}

}  // namespace eng::desktop
