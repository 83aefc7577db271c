// The UI widgets of the scene as the window shows them: a layout of every active RectTransform in
// hierarchy order (later drawn on top), drawn with Dear ImGui's draw lists, and the pointer
// handling that turns presses into button clicks, slider values, scroll-view drags and the pointer
// hooks of game components.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/desktop/ui_layout.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui.h"

struct ImDrawList;
struct ImFont;

namespace eng::desktop {

class SpriteCache;
class Fonts;

struct UiItem {
    Ref<GameObject> object;
    ScreenRect rect;  // reference screen
    ScreenRect clip;  // the enclosing scroll views' viewport, reference screen
    Ref<Image> image;
    Ref<Text> text;
    Ref<Button> button;
    Ref<Slider> slider;
    Ref<ScrollRect> scroll;
    // The part of its picture an image shows, centred: a backdrop (Image.cover) that stretches
    // both ways covers the screen with its picture in proportion, cut at the longer sides.
    Vec2 pictureSpan{1, 1};
    int widget = -1;           // the item of the nearest Button, Slider or ScrollRect, self first
    bool hitTarget = false;    // something a pointer lands on
    bool gameHandler = false;  // carries a component of the game's own (pointer hooks)
};

class UiView {
public:
    // Picks the scene object under a reference-screen point (a 3D object with a collider);
    // nullptr when nothing is there.
    using Picker = std::function<GameObject*(Vec2 point)>;
    void SetPicker(Picker p) { picker_ = std::move(p); }

    // Lays out the widgets of the world as they stand now; a new frame, in which one button
    // click may land.
    void Layout();
    const std::vector<UiItem>& items() const { return items_; }
    // The topmost item under a reference point, or -1.
    int HitTest(Vec2 point) const;

    // Pointer input, in reference-screen points. Press returns true when the UI takes the press
    // (a widget or a game component on the UI is under the pointer), so it is not a shot.
    bool Press(Vec2 point);
    void Move(Vec2 point, Vec2 delta);
    void Release(Vec2 point);
    // Mouse wheel over a scroll view: true when one scrolled.
    bool Wheel(Vec2 point, float lines);
    // Forgets a press in progress (the window lost focus).
    void Cancel();
    bool pointerHeld() const { return held_; }

    // Draws the laid-out widgets; `mouse` is the pointer in reference points.
    void Draw(ImDrawList& dl, const UiScale& scale, Fonts& fonts, SpriteCache& sprites,
              Vec2 mouse) const;

private:
    void PressWidget(const UiItem& widget, Vec2 point);
    void DragSlider(Vec2 point);
    Ref<GameObject> PointerTarget(int hit) const;

    std::vector<UiItem> items_;
    Picker picker_;
    bool held_ = false;
    // A button was clicked since the last frame: the next click waits for the frame, so that
    // what the first one opened (a cover, a loading screen) is there to take it.
    bool clickedThisFrame_ = false;
    Ref<Button> pressedButton_;
    Ref<Slider> draggedSlider_;
    ScreenRect sliderRect_;
    Ref<ScrollRect> draggedScroll_;
    Ref<GameObject> pointerObject_;
    Vec2 pressPoint_;
};

// Delivers a pointer event to the enabled components of an active object.
void SendPointer(GameObject& o, const PointerEvent& e,
                 void (Component::*hook)(const PointerEvent&));

// Where a text drawn centred in `rect` lands: the box of its wrapped lines, in the units of
// `rect`; and the height a text's font is drawn at.
ScreenRect CentredTextBounds(ImFont* font, float size, const ScreenRect& rect,
                             std::string_view text);
float TextPixels(const Text& text, const UiScale& scale);

// A slider's value for a pointer at `x` across its rectangle.
float SliderValueAt(const Slider& s, const ScreenRect& rect, float x);

}  // namespace eng::desktop
