// What the window shows, as rectangles in window pixels: every laid-out UI widget (its rectangle,
// the box its text's lines take, its button, slider, scroll view or image) and every GUI label
// and filled rectangle, for checks that nothing overlaps or leaves the screen at any screen shape
// (`brastion play --layout FILE`).
#pragma once

#include <filesystem>
#include <string>

#include "engine/desktop/ui_scale.h"

namespace eng::desktop {

class DesktopGui;
class Fonts;
class UiView;

// The layout as one JSON document:
//   {"window": [W, H], "frame": N, "items": [{"id", "parent", "name", "rect": [x, y, w, h],
//    "clip", ...}], "labels": [{"text", "rect"}], "fills": [[x, y, w, h]]}
// "frame" counts the frames the window has drawn, so that a reader can wait for a newer one.
// An item's "parent" is the id of the nearest enclosing item (-1 for none); "clip" is the
// viewport of the scroll views around it (absent when none); "button" (whether it is
// interactable), "slider", "scroll", "image" ({"alpha", "color", "sprite"}) and "text" ({"text",
// "rect"}, the box its lines take) are there when it has them.
std::string DescribeLayout(const UiView& ui, const DesktopGui& gui, const UiScale& scale,
                           const Fonts& fonts, int width, int height, int frame);

// Writes a layout to `file` through a temporary file, so that a reader never sees half of one.
// False, with the reason, when it cannot be written.
bool WriteLayout(const std::filesystem::path& file, const std::string& layout, std::string& error);

}  // namespace eng::desktop
