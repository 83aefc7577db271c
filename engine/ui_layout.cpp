/*
 * Turns the active objects into a flat list of widgets in drawing order, then answers hit tests on
 * that list and drives buttons, sliders, scroll views and pointer hooks from it. Build walks each
 * hierarchy parent first, so a later item lies on top and a search for the topmost one runs from
 * the back. UiPointer keeps the state of one press between Press and Release and reads the layout
 * it was given by reference. Item indices hold only until the next Build, which a click triggers
 * too, so what must outlast it is kept as a Ref or a copy.
 */
#include "engine/ui_layout.h"

#include <algorithm>
#include <map>

#include "engine/world.h"

namespace eng {

namespace {

// The engine's own widget classes; any other component on a UI object is the game's.
bool IsWidgetComponent(const Component& c) {
    // The casts also match derived classes, so a game class that inherits from Button counts as a
    // widget here and does not set `gameHandler`.
    return dynamic_cast<const RectTransform*>(&c) || dynamic_cast<const Image*>(&c) ||
           dynamic_cast<const Text*>(&c) || dynamic_cast<const Button*>(&c) ||
           dynamic_cast<const Slider*>(&c) || dynamic_cast<const ScrollRect*>(&c);
}

// A disabled component reads as absent, so a disabled Button on an active object neither takes
// presses nor becomes the widget of its children.
template <class T>
T* EnabledComponent(const GameObject& o) {
    T* c = o.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

}  // namespace

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    // Rectangles that do not meet give a size of 0, never a negative one: x spans 0..100 and
    // 150..200 give x0 = 150, x1 = 100 and a width of max(0, -50) = 0.
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

ScreenRect ReferenceRect(const RectTransform& rt) {
    Vec2 c = rt.ScreenCentre();
    // The centre comes with y up from the middle of the screen and leaves with y down from the top
    // left. A centre of (100, 50) becomes (740, 310), and with a size of 200 x 60 the rectangle
    // starts at (640, 280).
    float cx = kReferenceWidth / 2 + c.x, cy = kReferenceHeight / 2 - c.y;
    const Vec2 size = rt.Size();
    return {cx - size.x / 2, cy - size.y / 2, size.x, size.y};
}

void UiLayout::Build() {
    items_.clear();
    struct Walk {
        std::vector<UiItem>& items;
        // `widget` is the index of the widget that works this branch, or -1, and `clip` the
        // viewport inherited from above. Both pass down the recursion, so siblings do not affect
        // each other.
        void Visit(GameObject& o, int widget, const ScreenRect& clip) {
            // Leaving here drops the whole branch. An object without an enabled RectTransform, by
            // contrast, gets no item but still passes `widget` and `clip` on to its children.
            if (!o.activeInHierarchy() || o.isBeingDestroyed()) return;
            ScreenRect inner = clip;
            if (auto* rt = EnabledComponent<RectTransform>(o)) {
                UiItem it;
                it.object = &o;
                it.rect = ReferenceRect(*rt);
                it.clip = clip;
                it.image = EnabledComponent<Image>(o);
                it.text = EnabledComponent<Text>(o);
                it.button = EnabledComponent<Button>(o);
                it.slider = EnabledComponent<Slider>(o);
                it.scroll = EnabledComponent<ScrollRect>(o);
                if (it.image && it.image->cover && rt->stretch.x != 0 && rt->stretch.y != 0 &&
                    rt->sizeDelta.x > 0 && rt->sizeDelta.y > 0) {
                    const Vec2 size = rt->Size();
                    // The larger ratio scales the picture so that it fills both axes. A 1280 x 720
                    // backdrop grown to 1600 x 720 has k = 1.25 and a span of (1, 0.8): full
                    // width, 80% of the picture's height.
                    const float k = std::max(size.x / rt->sizeDelta.x, size.y / rt->sizeDelta.y);
                    it.pictureSpan = {size.x / (rt->sizeDelta.x * k),
                                      size.y / (rt->sizeDelta.y * k)};
                }
                // The index this item gets from the push_back below. It is taken before the
                // children are visited, so a child's `widget` always points to an earlier item or
                // to itself.
                int self = static_cast<int>(items.size());
                // A button or slider takes over from whatever encloses it. A scroll view does so
                // only when no widget encloses it, so a press on one inside a button still works
                // the button.
                if (it.button || it.slider || (it.scroll && widget < 0)) widget = self;
                it.widget = widget;
                // A clear image or an empty text is not something the player points at.
                bool visibleImage =
                    it.image && it.image->raycastTarget && it.image->color.a > 0.001f;
                bool visibleText = it.text && !it.text->text.empty();
                // Buttons, sliders and scroll views take the pointer even without a visible
                // picture.
                it.hitTarget = visibleImage || visibleText || it.button || it.slider || it.scroll;
                for (auto& c : o.components())
                    if (c->enabled() && !IsWidgetComponent(*c)) it.gameHandler = true;
                // Only the children are clipped to the viewport; the scroll view's own item keeps
                // the outer clip. Intersecting makes nested viewports clip together.
                if (it.scroll) inner = clip.Intersect(it.rect);
                items.push_back(std::move(it));
            }
            std::vector<Ref<GameObject>> children;
            for (Transform* t : o.transform.children())
                children.emplace_back(&t->gameObject());
            for (auto& c : children)
                if (GameObject* g = c.get()) Visit(*g, widget, inner);
        }
    } walk{items_};
    // Children are reached through their parents, so only roots start a walk. Roots come in
    // creation order, which puts a later root above an earlier one.
    for (GameObject* o : World::Get().AllObjects())
        if (!o->transform.parent()) walk.Visit(*o, -1, kWholeScreen);
}

int UiLayout::HitTest(Vec2 p) const {
    for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
        const UiItem& it = items_[static_cast<size_t>(i)];
        // An object destroyed since the last Build reads null and lets the point through to what
        // lies below.
        if (it.hitTarget && it.object && it.rect.Contains(p) && it.clip.Contains(p)) return i;
    }
    return -1;
}

UiLayout::Hit UiLayout::At(Vec2 p) const {
    Hit h;
    h.item = HitTest(p);
    if (h.item < 0) return h;
    const UiItem& it = items_[static_cast<size_t>(h.item)];
    h.widget = it.widget;
    // The game component on the hit item itself comes before one on the widget around it, so a
    // label with its own handler gets the hooks instead of its button.
    if (it.gameHandler)
        h.pointerTarget = it.object;
    else if (it.widget >= 0 && items_[static_cast<size_t>(it.widget)].gameHandler)
        h.pointerTarget = items_[static_cast<size_t>(it.widget)].object;
    // The threshold is 90% of 1280 x 720, or 829440 square pixels: an image of 1280 x 650 (832000)
    // covers, one of 1280 x 600 (768000) does not.
    h.cover = it.image && it.image->color.a >= 0.5f &&
              it.rect.width * it.rect.height >= 0.9f * kReferenceWidth * kReferenceHeight;
    return h;
}

int UiLayout::Find(const GameObject& o) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].object.get() == &o) return static_cast<int>(i);
    return -1;
}

void SendPointer(GameObject& o, const PointerEvent& e,
                 void (Component::*hook)(const PointerEvent&)) {
    if (!o.activeInHierarchy()) return;
    // Collected as Refs first, because a hook may add or destroy components while the events go
    // out. Each one is tested again just before its call.
    std::vector<Ref<Component>> targets;
    for (auto& c : o.components())
        targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) (c->*hook)(e);
}

float SliderValueAt(const Slider& s, const ScreenRect& rect, float x) {
    // Clamped, so a drag past either end holds the end value, and a rectangle without width gives
    // the minimum. With values 0..10 and a rectangle from 100 to 300, x = 150 gives t = 0.25 and a
    // value of 2.5.
    float t = rect.width > 0 ? std::clamp((x - rect.x) / rect.width, 0.0f, 1.0f) : 0.0f;
    return s.minValue + (s.maxValue - s.minValue) * t;
}

void UiPointer::PressWidget(const UiItem& w, Vec2 point) {
    // One press works one widget. A button is only remembered here and clicks in Release, while a
    // slider jumps to the pressed point at once.
    if (w.button) {
        pressedButton_ = w.button;
    } else if (w.slider) {
        draggedSlider_ = w.slider;
        // Copied, so the drag keeps its scale when the layout is rebuilt during it.
        sliderRect_ = w.rect;
        DragSlider(point);
    } else if (w.scroll) {
        draggedScroll_ = w.scroll;
    }
}

void UiPointer::DragSlider(Vec2 point) {
    if (Slider* s = draggedSlider_.get(); s && s->isActiveAndEnabled())
        s->SetValue(SliderValueAt(*s, sliderRect_, point.x));
}

bool UiPointer::Press(Vec2 point) {
    // Drops what is left of an earlier press that never saw its Release.
    Cancel();
    held_ = true;
    pressPoint_ = point;
    const UiLayout::Hit hit = layout_.At(point);
    PointerEvent e{point, {}, 0};
    if (hit.widget >= 0) PressWidget(layout_.items()[static_cast<size_t>(hit.widget)], point);
    if (GameObject* g = hit.pointerTarget.get()) {
        pointerObject_ = hit.pointerTarget;
        SendPointer(*g, e, &Component::PointerDown);
    }
    if (hit.Taken()) return true;
    // The scene is asked only when the UI did not take the press. The result stays false even when
    // an object is picked.
    if (picker_) {
        if (GameObject* g = picker_(point)) {
            pointerObject_ = g;
            SendPointer(*g, e, &Component::PointerDown);
        }
    }
    return false;
}

void UiPointer::Move(Vec2 point, Vec2 delta) {
    if (!held_) return;
    if (draggedSlider_) DragSlider(point);
    if (ScrollRect* s = draggedScroll_.get(); s && s->isActiveAndEnabled()) {
        if (GameObject* content = s->content.get())
            if (auto* rt = content->GetComponent<RectTransform>()) {
                // Reference y grows upwards; pointer y grows downwards.
                if (s->horizontal) rt->anchoredPosition.x += delta.x;
                if (s->vertical) rt->anchoredPosition.y -= delta.y;
            }
    }
    if (GameObject* g = pointerObject_.get())
        SendPointer(*g, PointerEvent{point, delta, 0}, &Component::PointerDrag);
}

bool UiPointer::Release(Vec2 point) {
    if (!held_) return false;
    // Copied before Cancel clears them, so the handlers that Click runs already find this pointer
    // released.
    Ref<Button> pressed = pressedButton_;
    Ref<GameObject> target = pointerObject_;
    Cancel();
    bool clicked = false;
    if (Button* b = pressed.get(); b && !clickedThisFrame_) {
        const int w = layout_.At(point).widget;
        // The click counts only when the pointer is still over the pressed button or a child of
        // it. Refs are compared, not indices, because the layout may have been rebuilt since the
        // press.
        if (w >= 0 && layout_.items()[static_cast<size_t>(w)].button == pressed) {
            clicked = b->Click();
            // What the click opened or closed covers, or uncovers, the next press at once.
            layout_.Build();
            clickedThisFrame_ = true;
        }
    }
    // PointerUp goes to the object that got PointerDown, wherever the pointer is now, with the
    // whole way since the press as its delta.
    if (GameObject* g = target.get())
        SendPointer(*g, PointerEvent{point, point - pressPoint_, 0}, &Component::PointerUp);
    return clicked;
}

bool UiPointer::Wheel(Vec2 point, float lines) {
    const std::vector<UiItem>& items = layout_.items();
    for (int i = layout_.HitTest(point); i >= 0;) {
        const UiItem& it = items[static_cast<size_t>(i)];
        if (ScrollRect* s = it.scroll.get()) {
            GameObject* content = s->content.get();
            auto* rt = content ? content->GetComponent<RectTransform>() : nullptr;
            if (!rt) return false;
            const float step = 40 * lines;  // wheel up moves the content down
            if (s->vertical) {
                // Half the overhang is the travel to each side: content 500 high in a view of 300
                // moves within -100..100, and content that fits is held at 0.
                float room = std::max(0.0f, rt->Size().y - it.rect.height) / 2;
                rt->anchoredPosition.y = std::clamp(rt->anchoredPosition.y - step, -room, room);
            } else if (s->horizontal) {
                float room = std::max(0.0f, rt->Size().x - it.rect.width) / 2;
                rt->anchoredPosition.x = std::clamp(rt->anchoredPosition.x + step, -room, room);
            }
            return true;
        }
        // Look further out: a scroll view that encloses the widget under the pointer.
        int next = -1;
        // Starting below `i` makes the index fall on each round, so the search ends.
        for (int j = i - 1; j >= 0; --j) {
            const UiItem& outer = items[static_cast<size_t>(j)];
            if (outer.scroll && outer.rect.Contains(point)) {
                next = j;
                break;
            }
        }
        i = next;
    }
    return false;
}

// No PointerUp is sent. The picker and `clickedThisFrame_` stay, so cancelling does not allow a
// second click in the frame.
void UiPointer::Cancel() {
    held_ = false;
    pressedButton_ = nullptr;
    draggedSlider_ = nullptr;
    draggedScroll_ = nullptr;
    pointerObject_ = nullptr;
}

bool UiTakesPress(Vec2 point) {
    UiLayout layout;
    layout.Build();
    return layout.At(point).Taken();
}

TapResult TapButtonCentre(Button& b, std::string* cover) {
    UiLayout layout;
    layout.Build();
    const int self = layout.Find(b.gameObject());
    if (self < 0) return TapResult::NotLaidOut;
    const std::vector<UiItem>& items = layout.items();
    const UiItem& item = items[static_cast<size_t>(self)];
    const Vec2 centre = item.rect.Centre();
    const UiLayout::Hit hit = layout.At(centre);
    // Widgets are compared rather than items, because the topmost item is often a label on the
    // button.
    if (hit.widget != self) {
        if (cover) {
            *cover = "";
            if (hit.item >= 0) {
                if (GameObject* o = items[static_cast<size_t>(hit.item)].object.get())
                    *cover = o->name;
            } else {
                // Nothing there: the centre lies outside the viewport of a scroll view around it.
                for (int i = self - 1; i >= 0 && cover->empty(); --i)
                    if (items[static_cast<size_t>(i)].scroll &&
                        !items[static_cast<size_t>(i)].rect.Contains(centre))
                        if (GameObject* o = items[static_cast<size_t>(i)].object.get())
                            *cover = o->name;
            }
        }
        return TapResult::Covered;
    }
    // Release rebuilds the layout after a click, which leaves `item` dangling; `centre` is a copy
    // and stays valid.
    UiPointer pointer(layout);
    pointer.Press(centre);
    pointer.Release(centre);
    return TapResult::Clicked;
}

void PointScriptedTouchesAtUi() {
    // Both last across calls: a press spans several frames, and each pointer in the map refers to
    // this one layout.
    static UiLayout layout;
    static std::map<int, UiPointer> fingers;
    if (!Input::touchesScripted()) {
        fingers.clear();
        return;
    }
    layout.Build();
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        // A finger already down keeps its pointer and with it the press in progress; a new id
        // starts a fresh one.
        auto it = fingers.try_emplace(t.fingerId, layout).first;
        UiPointer& p = it->second;
        p.NewFrame();
        switch (t.phase) {
            case TouchPhase::Began:
                p.Press(t.position);
                break;
            case TouchPhase::Moved:
                p.Move(t.position, t.deltaPosition);
                break;
            case TouchPhase::Ended:
                p.Release(t.position);
                // The erase ends the life of `p`, so nothing may use it afterwards.
                fingers.erase(it);
                break;
            case TouchPhase::Canceled:
                fingers.erase(it);
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
}

}  // namespace eng
