// The immediate-mode GUI that components draw in DrawGui(). The window draws the labels; headless
// runs keep the last frame's labels so tests can read them.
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

class Gui {
public:
    virtual ~Gui() = default;
    virtual void BeginFrame() { labels_.clear(); }
    virtual void Label(GuiRect rect, std::string_view text, int fontSize = 14, Color color = {}) {
        labels_.push_back({rect, std::string(text), fontSize, color});
    }
    const std::vector<GuiLabel>& labels() const { return labels_; }

private:
    std::vector<GuiLabel> labels_;
};

class HeadlessGui final : public Gui {};

}  // namespace eng
