// The UI widgets of the scene as the window shows them: the engine's layout (engine/ui_layout.h),
// drawn with Dear ImGui's draw lists, and the window's pointer on it. What a press hits and does
// is the engine's; this view only draws.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/desktop/ui_scale.h"
#include "engine/ui_layout.h"

struct ImDrawList;
struct ImFont;

namespace eng::desktop {

class SpriteCache;
class Fonts;

class UiView {
public:
    using Picker = UiPointer::Picker;
    void SetPicker(Picker p) { pointer_.SetPicker(std::move(p)); }

    // Lays out the widgets of the world as they stand now; a new frame, in which one button
    // click may land.
    void Layout() {
        layout_.Build();
        pointer_.NewFrame();
    }
    const UiLayout& layout() const { return layout_; }
    const std::vector<UiItem>& items() const { return layout_.items(); }
    int HitTest(Vec2 point) const { return layout_.HitTest(point); }

    // The mouse (or the finger it plays) on the UI, in reference-screen points: the engine's
    // pointer on this view's layout, so the window and the console hit the same things.
    bool Press(Vec2 point) { return pointer_.Press(point); }
    void Move(Vec2 point, Vec2 delta) { pointer_.Move(point, delta); }
    bool Release(Vec2 point) { return pointer_.Release(point); }
    bool Wheel(Vec2 point, float lines) { return pointer_.Wheel(point, lines); }
    void Cancel() { pointer_.Cancel(); }
    bool pointerHeld() const { return pointer_.pointerHeld(); }

    // Draws the laid-out widgets from the item `first` on (those before it hidden under it);
    // `mouse` is the pointer in reference points.
    void Draw(ImDrawList& dl, const UiScale& scale, Fonts& fonts, SpriteCache& sprites, Vec2 mouse,
              size_t first = 0) const;

private:
    UiLayout layout_;
    UiPointer pointer_{layout_};
};

// Where a text drawn centred in `rect` lands: the box of its wrapped lines, in the units of
// `rect`; and the height a text's font is drawn at.
ScreenRect CentredTextBounds(ImFont* font, float size, const ScreenRect& rect,
                             std::string_view text);
float TextPixels(const Text& text, const UiScale& scale);

}  // namespace eng::desktop
