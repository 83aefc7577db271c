// UI widgets as components. Layout is in pixels of a 1280 x 720 reference screen: a rectangle sits
// at its anchored position relative to the centre of its parent rectangle (or of the screen).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace eng {

constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

// The screen around the reference one. The window fits the 1280 x 720 reference screen in whole
// and centred; a screen of another shape (a 4:3 tablet, a 19.5:9 phone) has room beyond it on two
// sides, `margin` reference pixels on each. Headless there is none.
class UiScreen {
public:
    static Vec2 margin() { return margin_; }
    // The window's size, in any unit: the margins it leaves around the fitted reference screen.
    static void SetWindowShape(float width, float height);

private:
    static inline Vec2 margin_;
};

class RectTransform : public Component {
public:
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 30};
    // Which edge of the screen the rectangle keeps to when the screen is wider or taller than the
    // reference one: -1 left / bottom, 1 right / top, 0 neither (it stays with the centre).
    Vec2 anchor;
    // Whether the rectangle grows with the screen beyond the reference one, per axis (0 or 1):
    // a backdrop, a bar or a flash that spans the reference screen spans the real one.
    Vec2 stretch;
    BRASTION_FIELDS(RectTransform, anchoredPosition, sizeDelta, anchor, stretch)
    // Centre of the rectangle on the reference screen (y up, origin at the screen centre).
    Vec2 ScreenCentre() const;
    // Its size on the screen as it is: `sizeDelta`, grown by the margins where it stretches.
    Vec2 Size() const;
    bool Contains(Vec2 screenPoint) const;  // point with origin at the top left, y down
};

class Text : public Component {
public:
    std::string text;
    int fontSize = 24;
    Color color{1, 1, 1, 1};
    BRASTION_FIELDS(Text, text, fontSize, color)
};

class Image : public Component {
public:
    Sprite sprite;
    Color color{1, 1, 1, 1};
    float fillAmount = 1;
    // Whether the pointer lands on it; an overlay that only tints the screen leaves this off.
    bool raycastTarget = true;
    // A backdrop's picture keeps its proportions when its rectangle stretches both ways beyond
    // the reference screen, covering it cut at the longer sides; without, the picture stretches
    // with the rectangle (a vignette keeps to the screen's edges).
    bool cover = false;
    BRASTION_FIELDS(Image, sprite, color, fillAmount, raycastTarget, cover)
};

// One operation bound to a button or slider: the first component of class `call`'s part before
// the dot on `target`, its handler after the dot, with `arg`.
struct ButtonAction {
    Ref<GameObject> target;
    std::string call;  // "Class.Method"
    HandlerArg arg;
    // Runs the bound handler; false (with a warning logged) when it cannot be found.
    bool Run(const HandlerArg& dynamicArg = {}) const;
};

// Runs a named handler on a component instance; false with a reason when it does not exist or
// refuses the argument.
bool CallHandler(Component& c, std::string_view method, const HandlerArg& arg, std::string& err);

class Button : public Component {
public:
    bool interactable = true;
    std::vector<ButtonAction> onClick;
    BRASTION_FIELDS(Button, interactable, onClick)
    // A click as the player makes it: nothing when not interactable or not active.
    bool Click();
    // Listeners added from code, run after the bound actions.
    std::vector<std::function<void()>> listeners;
};

class Slider : public Component {
public:
    float value = 1, minValue = 0, maxValue = 1;
    std::vector<ButtonAction> onValueChanged;  // receive the new value when `arg` is empty
    BRASTION_FIELDS(Slider, value, minValue, maxValue, onValueChanged)
    void SetValue(float v);
};

class ScrollRect : public Component {
public:
    Ref<GameObject> content;
    bool horizontal = true, vertical = true;
    BRASTION_FIELDS(ScrollRect, content, horizontal, vertical)
};

// The first text in the hierarchy of `o` (o itself first), active or not.
Text* FirstTextInHierarchy(GameObject& o);

// A message panel's sequence: shows `panel` with its first text set to `msg`, hides it again after
// `seconds` of scaled time (or real time, for panels that run while play is stopped), then runs
// `then` when given. Holds only a reference to the panel, so any component may run it.
enum class MessageClock { Scaled, Real };
Sequence ShowMessage(Ref<GameObject> panel, std::string msg, double seconds,
                     MessageClock clock = MessageClock::Scaled, std::function<void()> then = {});

}  // namespace eng
