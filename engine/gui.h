// The immediate-mode GUI that components draw in DrawGui(). The window draws the labels; a test
// sets a headless one on the world and reads the last frame's labels from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace eng {

struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, origin at the top left
};

struct GuiLabel {
    GuiRect rect;
    std::string text;
    int fontSize = 14;
    Color color;
};

// A line, an arc or a filled rectangle drawn under the labels (crosshair marks, hit arcs).
struct GuiShape {
    enum class Kind { Line, Arc, Rect };
    Kind kind = Kind::Line;
    Vec2 a, b;              // a line's ends; a rectangle's top left and size; an arc's centre
    float radius = 0;       // an arc's radius
    float fromDegrees = 0;  // an arc's span, clockwise from the top of the screen
    float toDegrees = 0;
    float thickness = 1;
    Color color;
};

class Gui {
public:
    virtual ~Gui() = default;
    virtual void BeginFrame() {
        labels_.clear();
        shapes_.clear();
    }
    virtual void Label(GuiRect rect, std::string_view text, int fontSize = 14, Color color = {}) {
        labels_.push_back({rect, std::string(text), fontSize, color});
    }
    void Line(Vec2 a, Vec2 b, float thickness, Color color) {
        shapes_.push_back({GuiShape::Kind::Line, a, b, 0, 0, 0, thickness, color});
    }
    void Arc(Vec2 centre, float radius, float fromDegrees, float toDegrees, float thickness,
             Color color) {
        shapes_.push_back(
            {GuiShape::Kind::Arc, centre, {}, radius, fromDegrees, toDegrees, thickness, color});
    }
    void FillRect(GuiRect r, Color color) {
        shapes_.push_back(
            {GuiShape::Kind::Rect, {r.x, r.y}, {r.width, r.height}, 0, 0, 0, 0, color});
    }
    const std::vector<GuiLabel>& labels() const { return labels_; }
    const std::vector<GuiShape>& shapes() const { return shapes_; }

private:
    std::vector<GuiLabel> labels_;
    std::vector<GuiShape> shapes_;
};

class HeadlessGui final : public Gui {};

}  // namespace eng
