// The immediate-mode GUI of the window: records the labels components draw in DrawGui, as the
// headless GUI does, and draws them over the UI with Dear ImGui.
#pragma once

#include "engine/desktop/ui_scale.h"
#include "engine/gui.h"

struct ImDrawList;

namespace eng::desktop {

class Fonts;

class DesktopGui final : public Gui {
public:
    // Labels are in reference-screen pixels, origin at the top left.
    void Draw(ImDrawList& dl, const UiScale& scale, const Fonts& fonts) const;
    // Where a label's text lands in the window, as Draw draws it.
    static ScreenRect LabelBounds(const GuiLabel& label, const UiScale& scale, const Fonts& fonts);
    // A filled rectangle's place in the window.
    static ScreenRect ShapeBounds(const GuiShape& rect, const UiScale& scale);
};

}  // namespace eng::desktop
