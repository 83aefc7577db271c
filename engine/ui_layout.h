// Where the UI widgets stand on the reference screen and what a press there reaches. One layout
// and one hit test serve the window, the console's `press` and scripted touches, and the touch
// controls, so that a scripted tap lands where a finger would: a cover or a dialogue's backdrop
// takes it, and a scroll view's viewport clips what lies in it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace eng {

// A rectangle with its origin at the top left, y down.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    Vec2 Centre() const { return {x + width / 2, y + height / 2}; }
    ScreenRect Intersect(const ScreenRect& o) const;
};

// Wider than any screen: the clip of what no scroll view encloses.
inline constexpr ScreenRect kWholeScreen{-1e6f, -1e6f, 2e6f, 2e6f};

// The rectangle of a RectTransform on the reference screen.
ScreenRect ReferenceRect(const RectTransform& rt);

// One laid-out widget: an active object with an enabled RectTransform.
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

// Every active RectTransform of the world in hierarchy order (later ones drawn on top).
class UiLayout {
public:
    // What a press at a point lands on.
    struct Hit {
        int item = -1;                  // the topmost item there, or -1
        int widget = -1;                // the button, slider or scroll view it works, or -1
        Ref<GameObject> pointerTarget;  // the game's component that gets the pointer hooks
        // A full-screen cover or loading panel: nothing under it, in the UI or the world, is
        // clicked or shot. A faint overlay (a pain or heal flash) is no cover.
        bool cover = false;
        // Whether the UI takes the press, so that it is not a shot or a touch of the view.
        bool Taken() const { return widget >= 0 || pointerTarget || cover; }
    };

    // Lays out the widgets of the world as they stand now.
    void Build();
    const std::vector<UiItem>& items() const { return items_; }
    // The topmost item under a reference point, or -1.
    int HitTest(Vec2 point) const;
    Hit At(Vec2 point) const;
    // The item of an object, or -1 when it is not laid out (inactive, no RectTransform).
    int Find(const GameObject& o) const;

private:
    std::vector<UiItem> items_;
};

// A pointer on the UI (the window's mouse, a finger): presses become button clicks, slider
// values, scroll-view drags and the pointer hooks of game components. It works on the layout it
// is given, which its owner builds once a frame.
class UiPointer {
public:
    explicit UiPointer(UiLayout& layout) : layout_(layout) {}

    // Picks the scene object under a reference-screen point (a 3D object with a collider);
    // nullptr when nothing is there.
    using Picker = std::function<GameObject*(Vec2 point)>;
    void SetPicker(Picker p) { picker_ = std::move(p); }

    // A new frame, in which one button click may land.
    void NewFrame() { clickedThisFrame_ = false; }
    // Press returns true when the UI takes the press (UiLayout::Hit::Taken), so it is not a shot.
    bool Press(Vec2 point);
    void Move(Vec2 point, Vec2 delta);
    // Returns true when it clicked a button.
    bool Release(Vec2 point);
    // Mouse wheel over a scroll view: true when one scrolled.
    bool Wheel(Vec2 point, float lines);
    // Forgets a press in progress (the window lost focus).
    void Cancel();
    bool pointerHeld() const { return held_; }
    const Ref<Button>& pressedButton() const { return pressedButton_; }

private:
    void PressWidget(const UiItem& widget, Vec2 point);
    void DragSlider(Vec2 point);

    UiLayout& layout_;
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

// A slider's value for a pointer at `x` across its rectangle.
float SliderValueAt(const Slider& s, const ScreenRect& rect, float x);

// Whether the UI as it stands now takes a press at a reference point (a widget, a game
// component on the UI, a cover): a finger there is the UI's, not the view's.
bool UiTakesPress(Vec2 point);

// A tap of a button as a finger on its centre makes it, through the layout as it stands now.
enum class TapResult { Clicked, Covered, NotLaidOut };
// `cover` names the object on top when the button is covered (or, when the button's centre lies
// outside the scroll view around it, the scroll view).
TapResult TapButtonCentre(Button& b, std::string* cover = nullptr);

// Scripted fingers (the console's touches) reach the UI as the window's fingers do, each one a
// pointer of its own on the frame's layout. The world runs this after the frame's input is in.
void PointScriptedTouchesAtUi();

}  // namespace eng
