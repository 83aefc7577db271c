/*
 * Turns the world's active UI objects into a flat list of items and uses that list for hit tests,
 * pointer input and drawing. Layout walks the hierarchy parents first, so later items lie on top:
 * Draw runs forwards, HitTest backwards. Press remembers what it landed on, Move and Release act
 * on that, and Cancel clears it. Indices into items_ hold only until the next Layout, which
 * Release also runs after a click. Input points and item rectangles are in reference units; Draw
 * converts to window units.
 */
#include "engine/desktop/ui_view.h"

#include <imgui.h>
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <string_view>

#include "engine/desktop/fonts.h"
#include "engine/desktop/sprites.h"
#include "engine/world.h"

namespace eng::desktop {

namespace {

// The engine's own widget classes; any other component on a UI object is the game's.
bool IsWidgetComponent(const Component& c) {
    // dynamic_cast also matches derived classes, so a game class that inherits from Button, say,
    // counts as a widget and does not set gameHandler.
    return dynamic_cast<const RectTransform*>(&c) || dynamic_cast<const Image*>(&c) ||
           dynamic_cast<const Text*>(&c) || dynamic_cast<const Button*>(&c) ||
           dynamic_cast<const Slider*>(&c) || dynamic_cast<const ScrollRect*>(&c);
}

template <class T>
T* EnabledComponent(const GameObject& o) {
    T* c = o.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

constexpr ScreenRect kWholeScreen{-1e6f, -1e6f, 2e6f, 2e6f};

ImU32 ToImColor(Color c, float alphaScale = 1) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(c.r, c.g, c.b, std::clamp(c.a * alphaScale, 0.0f, 1.0f)));
}

struct TextLine {
    const char* begin;
    const char* end;
    float width;
};

// Text wrapped to the width of `rect`, line by line, as it is drawn.
std::vector<TextLine> WrapLines(ImFont* font, float size, const ScreenRect& rect,
                                std::string_view text) {
    std::vector<TextLine> lines;
    const float scale = size / font->FontSize;
    const float wrap = std::max(rect.width, 1.0f);
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (;;) {
        const char* nl = std::find(p, end, '\n');
        const char* s = p;
        // The body runs once even for an empty paragraph, so blank lines keep their height; an
        // empty text gives one line of width 0.
        do {
            const char* brk = s < nl ? font->CalcWordWrapPositionA(scale, s, nl, wrap) : nl;
            if (brk == s && s < nl) ++brk;  // one glyph wider than the rect: still progress
            float w = font->CalcTextSizeA(size, FLT_MAX, 0, s, brk).x;
            lines.push_back({s, brk, w});
            s = brk;
            while (s < nl && *s == ' ')
                ++s;
        } while (s < nl);
        if (nl == end) break;
        p = nl + 1;
    }
    return lines;
}

// Draws text wrapped to `width`, each line centred, the block centred vertically in `rect`.
void DrawCentredText(ImDrawList& dl, ImFont* font, float size, const ScreenRect& rect,
                     std::string_view text, ImU32 colour) {
    const std::vector<TextLine> lines = WrapLines(font, size, rect, text);
    // Two lines of size 20 in a rectangle 100 high start (100 - 40) / 2 = 30 below its top. A
    // block taller than the rectangle gets a negative offset and spills out equally above and
    // below.
    float y = rect.y + (rect.height - size * static_cast<float>(lines.size())) / 2;
    for (const TextLine& l : lines) {
        float x = rect.x + (rect.width - l.width) / 2;
        dl.AddText(font, size, ImVec2(x, y), colour, l.begin, l.end);
        y += size;
    }
}

// What stands where a picture could not be loaded: magenta and black stripes in a magenta frame,
// with "missing" and the sprite's name, so that the gap is seen and named at once.
void DrawMissingMarker(ImDrawList& dl, Fonts& fonts, const UiScale& scale, const ScreenRect& r,
                       const std::string& name) {
    ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
    const ImU32 magenta = IM_COL32(255, 0, 200, 255);
    dl.AddRectFilled(a, b, IM_COL32(20, 0, 20, 230));
    dl.PushClipRect(a, b, true);
    const float step = std::max(8.0f, 12.0f * scale.scale);
    for (float x = r.x - r.height; x < r.x + r.width; x += 2 * step)
        dl.AddQuadFilled(ImVec2(x, b.y), ImVec2(x + step, b.y), ImVec2(x + step + r.height, a.y),
                         ImVec2(x + r.height, a.y), IM_COL32(255, 0, 200, 70));
    dl.PopClipRect();
    dl.AddRect(a, b, magenta, 0, 0, std::max(2.0f, 2 * scale.scale));
    float size = std::clamp(r.height * 0.25f, 8.0f, 14.0f * scale.scale + 4);
    ScreenRect top = r, bottom = r;
    top.height = r.height / 2;
    bottom.y = r.y + r.height / 2;
    bottom.height = r.height / 2;
    DrawCentredText(dl, fonts.Pick(size), size, top, "missing", IM_COL32(255, 255, 255, 255));
    DrawCentredText(dl, fonts.Pick(size), size, bottom, name, IM_COL32(255, 160, 235, 255));
}

}  // namespace

void SendPointer(GameObject& o, const PointerEvent& e,
                 void (Component::*hook)(const PointerEvent&)) {
    if (!o.activeInHierarchy()) return;
    // Refs are gathered first because a hook may add, remove or disable components of this object;
    // each one is looked up and checked again just before its call.
    std::vector<Ref<Component>> targets;
    for (auto& c : o.components())
        targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) (c->*hook)(e);
}

float SliderValueAt(const Slider& s, const ScreenRect& rect, float x) {
    // Positions outside the rectangle clamp to its ends, and a rectangle without width gives
    // minValue. With x 100, width 200 and values 0 to 10, a pointer at 150 gives t = 0.25 and so
    // 2.5.
    float t = rect.width > 0 ? std::clamp((x - rect.x) / rect.width, 0.0f, 1.0f) : 0.0f;
    return s.minValue + (s.maxValue - s.minValue) * t;
}

// Repeats the arithmetic of DrawCentredText over the same WrapLines, so the two must change
// together. size and rect need the same units.
ScreenRect CentredTextBounds(ImFont* font, float size, const ScreenRect& rect,
                             std::string_view text) {
    const std::vector<TextLine> lines = WrapLines(font, size, rect, text);
    float widest = 0;
    for (const TextLine& l : lines)
        widest = std::max(widest, l.width);
    const float height = size * static_cast<float>(lines.size());
    return {rect.x + (rect.width - widest) / 2, rect.y + (rect.height - height) / 2, widest,
            height};
}

float TextPixels(const Text& text, const UiScale& scale) {
    return std::max(1.0f, static_cast<float>(text.fontSize)) * scale.scale;
}

void UiView::Layout() {
    clickedThisFrame_ = false;
    items_.clear();
    struct Walk {
        std::vector<UiItem>& items;
        // Depth first: an object adds its item before its children add theirs. An inactive or
        // dying object drops its whole subtree, while one without an enabled RectTransform adds no
        // item but still passes widget and clip on to its children.
        void Visit(GameObject& o, int widget, const ScreenRect& clip) {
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
                    // Scales the picture, sizeDelta, until it covers the rectangle both ways, then
                    // keeps the share that fits. A 1000 x 1000 picture on 1280 x 720 gives k =
                    // 1.28 and a span of 1 by 720 / 1280 = 0.5625, so the middle 56% of its height
                    // shows.
                    const Vec2 size = rt->Size();
                    const float k = std::max(size.x / rt->sizeDelta.x, size.y / rt->sizeDelta.y);
                    it.pictureSpan = {size.x / (rt->sizeDelta.x * k),
                                      size.y / (rt->sizeDelta.y * k)};
                }
                int self = static_cast<int>(items.size());
                // A button or slider always claims itself and its descendants, but a scroll view
                // only when no widget outside it has. So a press on a button within a scroll view
                // goes to the button, and a scroll view nested in another widget leaves presses to
                // that one.
                if (it.button || it.slider || (it.scroll && widget < 0)) widget = self;
                it.widget = widget;
                // A clear image or an empty text is not something the player points at.
                bool visibleImage =
                    it.image && it.image->raycastTarget && it.image->color.a > 0.001f;
                bool visibleText = it.text && !it.text->text.empty();
                it.hitTarget = visibleImage || visibleText || it.button || it.slider || it.scroll;
                for (auto& c : o.components())
                    if (c->enabled() && !IsWidgetComponent(*c)) it.gameHandler = true;
                // Only descendants are cut to the viewport; the scroll view's own item keeps the
                // outer clip. Nested views narrow the clip step by step.
                if (it.scroll) inner = Intersect(clip, it.rect);
                items.push_back(std::move(it));
            }
            std::vector<Ref<GameObject>> children;
            for (Transform* t : o.transform.children())
                children.emplace_back(&t->gameObject());
            for (auto& c : children)
                if (GameObject* g = c.get()) Visit(*g, widget, inner);
        }
    } walk{items_};
    for (GameObject* o : World::Get().AllObjects())
        if (!o->transform.parent()) walk.Visit(*o, -1, kWholeScreen);
}

int UiView::HitTest(Vec2 p) const {
    // Backwards, so the item drawn last wins. The clip is tested too, so a row scrolled out of its
    // viewport cannot be hit where it is not drawn.
    for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
        const UiItem& it = items_[static_cast<size_t>(i)];
        if (it.hitTarget && it.object && it.rect.Contains(p) && it.clip.Contains(p)) return i;
    }
    return -1;
}

// The item's own game component comes before that of its widget, so a plain label on a button
// hands the event to the button's object. hit must be a valid index, not -1.
Ref<GameObject> UiView::PointerTarget(int hit) const {
    const UiItem& it = items_[static_cast<size_t>(hit)];
    if (it.gameHandler) return it.object;
    if (it.widget >= 0 && items_[static_cast<size_t>(it.widget)].gameHandler)
        return items_[static_cast<size_t>(it.widget)].object;
    return {};
}

void UiView::PressWidget(const UiItem& w, Vec2 point) {
    if (w.button) {
        pressedButton_ = w.button;
    } else if (w.slider) {
        draggedSlider_ = w.slider;
        // Kept for the whole drag, so the mapping from pointer to value stays the same if a later
        // Layout moves the slider.
        sliderRect_ = w.rect;
        DragSlider(point);
    } else if (w.scroll) {
        draggedScroll_ = w.scroll;
    }
}

void UiView::DragSlider(Vec2 point) {
    if (Slider* s = draggedSlider_.get(); s && s->isActiveAndEnabled())
        s->SetValue(SliderValueAt(*s, sliderRect_, point.x));
}

bool UiView::Press(Vec2 point) {
    Cancel();
    held_ = true;
    pressPoint_ = point;
    int hit = HitTest(point);
    PointerEvent e{point, {}, 0};
    if (hit >= 0) {
        const UiItem& it = items_[static_cast<size_t>(hit)];
        Ref<GameObject> target = PointerTarget(hit);
        // A full-screen cover or loading panel takes the press: nothing under it, in the UI or
        // the world, is clicked or shot. A faint overlay (a pain or heal flash) is no cover.
        bool cover = it.image && it.image->color.a >= 0.5f &&
                     it.rect.width * it.rect.height >= 0.9f * kReferenceWidth * kReferenceHeight;
        // The area limit is 0.9 * 1280 * 720 = 829440, so a panel of 1280 x 650 counts as a cover
        // and one of 1280 x 640 does not. A plain label or small picture with no widget or game
        // component is not taken, and the press goes on to the picker.
        bool taken = it.widget >= 0 || target || cover;
        if (it.widget >= 0) PressWidget(items_[static_cast<size_t>(it.widget)], point);
        if (GameObject* g = target.get()) {
            pointerObject_ = target;
            SendPointer(*g, e, &Component::PointerDown);
        }
        if (taken) return true;
    }
    if (picker_) {
        if (GameObject* g = picker_(point)) {
            pointerObject_ = g;
            SendPointer(*g, e, &Component::PointerDown);
        }
    }
    return false;
}

void UiView::Move(Vec2 point, Vec2 delta) {
    if (!held_) return;
    // The slider, scroll view or object that took the press keeps receiving movement after the
    // pointer has left it.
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

void UiView::Release(Vec2 point) {
    if (!held_) return;
    // Copied because Cancel clears both members; the press is already over when the click and the
    // hook below run.
    Ref<Button> pressed = pressedButton_;
    Ref<GameObject> target = pointerObject_;
    Cancel();
    if (Button* b = pressed.get(); b && !clickedThisFrame_) {
        int hit = HitTest(point);
        if (hit >= 0) {
            int w = items_[static_cast<size_t>(hit)].widget;
            // Compares Refs, not indices: Layout may have run since the press and renumbered the
            // items. Releasing elsewhere clicks nothing.
            if (w >= 0 && items_[static_cast<size_t>(w)].button == pressed) {
                b->Click();
                // What the click opened or closed covers, or uncovers, the next press at once.
                Layout();
                // Set after Layout, which resets it; the other way round, a second click in the
                // same frame would get through.
                clickedThisFrame_ = true;
            }
        }
    }
    // Sent whether or not a button was clicked. The second value is the whole way since the press:
    // from (100, 100) to (130, 90) it is (30, -10).
    if (GameObject* g = target.get())
        SendPointer(*g, PointerEvent{point, point - pressPoint_, 0}, &Component::PointerUp);
}

bool UiView::Wheel(Vec2 point, float lines) {
    for (int i = HitTest(point); i >= 0;) {
        const UiItem& it = items_[static_cast<size_t>(i)];
        if (ScrollRect* s = it.scroll.get()) {
            GameObject* content = s->content.get();
            auto* rt = content ? content->GetComponent<RectTransform>() : nullptr;
            if (!rt) return false;
            const float step = 40 * lines;  // wheel up moves the content down
            if (s->vertical) {
                // Content 1000 high in a view 600 high gives (1000 - 600) / 2 = 200, so
                // anchoredPosition.y stays between -200 and 200. Content shorter than the view
                // gets 0 and is held there.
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
        // Parents precede children in items_, so an enclosing view is found by going back. j stays
        // below i, which makes the outer loop end.
        for (int j = i - 1; j >= 0; --j) {
            const UiItem& outer = items_[static_cast<size_t>(j)];
            if (outer.scroll && outer.rect.Contains(point)) {
                next = j;
                break;
            }
        }
        i = next;
    }
    return false;
}

void UiView::Cancel() {
    held_ = false;
    pressedButton_ = nullptr;
    draggedSlider_ = nullptr;
    draggedScroll_ = nullptr;
    pointerObject_ = nullptr;
}

void UiView::Draw(ImDrawList& dl, const UiScale& scale, Fonts& fonts, SpriteCache& sprites,
                  Vec2 mouse) const {
    int hover = HitTest(mouse);
    int hoverWidget = hover >= 0 ? items_[static_cast<size_t>(hover)].widget : -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        const UiItem& it = items_[i];
        if (!it.object) continue;
        ScreenRect r = scale.ToWindow(it.rect);
        ScreenRect clip = scale.ToWindow(Intersect(it.clip, kWholeScreen));
        dl.PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.x + clip.width, clip.y + clip.height),
                        true);
        ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
        if (Image* img = it.image.get()) {
            float fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
            // fill cuts the right edge and the texture's u range alike, so a half-filled picture
            // is uncovered from the left rather than squeezed.
            ImVec2 fb(r.x + r.width * fill, b.y);
            const SpriteTexture* tex =
                img->sprite.empty() ? nullptr : &sprites.Get(img->sprite.name);
            if (tex && tex->texture) {
                const Vec2 span = it.pictureSpan;
                // Centres the visible part: a span.y of 0.5625 gives v from 0.21875 to 0.78125.
                const float u0 = (1 - span.x) / 2, v0 = (1 - span.y) / 2;
                dl.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex->texture)), a,
                            fb, ImVec2(u0, v0), ImVec2(u0 + span.x * fill, v0 + span.y),
                            ToImColor(img->color));
            } else if (fill > 0) {
                dl.AddRectFilled(a, fb, ToImColor(img->color));
                // Only a named sprite without a texture is marked; an image with no sprite is just
                // a coloured rectangle, and a nearly clear one stays unmarked.
                if (tex && img->color.a > 0.05f)
                    DrawMissingMarker(dl, fonts, scale, r, img->sprite.name);
            }
        }
        if (Button* btn = it.button.get()) {
            if (!it.image) dl.AddRectFilled(a, b, IM_COL32(70, 70, 80, 220), 4 * scale.scale);
            bool self = hoverWidget == static_cast<int>(i);
            if (!btn->interactable) {
                dl.AddRectFilled(a, b, IM_COL32(40, 40, 40, 110));
            } else if (self && pressedButton_ == it.button) {
                // Dark only while the pointer is still over the pressed button, the same condition
                // under which Release would click it.
                dl.AddRectFilled(a, b, IM_COL32(0, 0, 0, 60));
            } else if (self) {
                dl.AddRectFilled(a, b, IM_COL32(255, 255, 255, 40));
            }
        }
        if (Slider* s = it.slider.get()) {
            float range = s->maxValue - s->minValue;
            float t = range != 0 ? std::clamp((s->value - s->minValue) / range, 0.0f, 1.0f) : 0;
            float cy = (a.y + b.y) / 2, h = std::max(r.height * 0.25f, 3.0f);
            dl.AddRectFilled(ImVec2(a.x, cy - h / 2), ImVec2(b.x, cy + h / 2),
                             IM_COL32(40, 40, 40, 200), h / 2);
            dl.AddRectFilled(ImVec2(a.x, cy - h / 2), ImVec2(a.x + r.width * t, cy + h / 2),
                             IM_COL32(90, 160, 240, 230), h / 2);
            // In a rectangle 40 high the bar is 10 thick and the knob's radius is 18.
            float knob = std::max(r.height * 0.45f, 5.0f);
            dl.AddCircleFilled(ImVec2(a.x + r.width * t, cy), knob, IM_COL32(235, 235, 235, 255));
        }
        if (Text* txt = it.text.get(); txt && !txt->text.empty()) {
            const float size = TextPixels(*txt, scale);
            DrawCentredText(dl, fonts.Pick(size), size, r, txt->text, ToImColor(txt->color));
        }
        dl.PopClipRect();
    }
}

}  // namespace eng::desktop
