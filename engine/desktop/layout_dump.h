// What the window shows, as rectangles in window pixels: every laid-out UI widget (its rectangle,
// the box its text's lines take, its button, slider, scroll view or image) and every GUI label
// and filled rectangle, for checks that nothing overlaps or leaves the screen at any screen shape
// (`brastion play --layout FILE`).
#pragma once

#include <filesystem>
#include <string>

#include "engine/desktop/ui_layout.h"

namespace eng::desktop {

class DesktopGui;
class Fonts;
class UiView;

// The layout as one JSON document:
//   {"window": [W, H], "items": [{"id", "parent", "name", "rect": [x, y, w, h], "clip", ...}],
//    "labels": [{"text", "rect"}], "fills": [[x, y, w, h]]}
// An item's "parent" is the id of the nearest enclosing item (-1 for none); "clip" is the
// viewport of the scroll views around it (absent when none); "button" (whether it is
// interactable), "slider", "scroll", "image" ({"alpha", "color", "sprite"}) and "text" ({"text",
// "rect"}, the box its lines take) are there when it has them.
std::string DescribeLayout(const UiView& ui, const DesktopGui& gui, const UiScale& scale,
                           const Fonts& fonts, int width, int height);

// Writes the layout to `file` whenever it changed since the last write, through a temporary
// file, so that a reader never sees half of one.
class LayoutDump {
public:
    explicit LayoutDump(std::filesystem::path file) : file_(std::move(file)) {}
    // False, with the reason, when the file cannot be written.
    bool Update(const std::string& layout, std::string& error);

private:
    std::filesystem::path file_;
    std::string last_;
};

}  // namespace eng::desktop
