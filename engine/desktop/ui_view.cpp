/*
 * Turns the laid-out widgets into draw-list commands, which run only when the list is rendered.
 * Draw walks the layout's items in order, later ones over earlier ones, and maps each rect from
 * reference units to the window. Within an item it paints the picture, then the button's shade,
 * the slider and last the text. Drawing text and measuring it for CentredTextBounds both go
 * through WrapLines, so the reported box matches the painted lines.
 */
#include "engine/desktop/ui_view.h"

#include <imgui.h>
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <string_view>

#include "engine/desktop/fonts.h"
#include "engine/desktop/gl.h"
#include "engine/desktop/sprites.h"
#include "engine/world.h"

namespace eng::desktop {

namespace {

// Runs when the list is rendered, between the commands recorded before and after it, so its place
// in the list decides which pictures it touches.
void DrawWithoutBlending(const ImDrawList*, const ImDrawCmd*) {
    glDisable(GL_BLEND);
}

ImU32 ToImColor(Color c, float alphaScale = 1) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(c.r, c.g, c.b, std::clamp(c.a * alphaScale, 0.0f, 1.0f)));
}

// Points into the text given to WrapLines, so a line must not outlive that text.
struct TextLine {
    const char* begin;
    const char* end;
    float width;
};

// Text wrapped to the width of `rect`, line by line, as it is drawn.
std::vector<TextLine> WrapLines(ImFont* font, float size, const ScreenRect& rect,
                                std::string_view text) {
    std::vector<TextLine> lines;
    // CalcWordWrapPositionA takes a factor on the font's own size, while CalcTextSizeA below takes
    // the final size.
    const float scale = size / font->FontSize;
    const float wrap = std::max(rect.width, 1.0f);
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (;;) {
        const char* nl = std::find(p, end, '\n');
        const char* s = p;
        // The body runs once even for an empty stretch, so blank lines keep their height: "a\n\nb"
        // gives three lines, and an empty text gives one of width 0.
        do {
            const char* brk = s < nl ? font->CalcWordWrapPositionA(scale, s, nl, wrap) : nl;
            if (brk == s && s < nl) ++brk;  // one glyph wider than the rect: still progress
            float w = font->CalcTextSizeA(size, FLT_MAX, 0, s, brk).x;
            lines.push_back({s, brk, w});
            s = brk;
            // Spaces at a break are dropped, or the next line would begin with them and sit off
            // centre.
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
    // Three lines of size 20 in a height of 100 start 20 down. A block taller than the rect makes
    // this negative and spills equally above and below.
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
    // Each stripe leans right by the rect's height, so the first starts that far to the left to
    // cover the top left corner; the clip cuts the overhang. At scale 1 stripes are 12 wide, one
    // every 24.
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

// Must centre as DrawCentredText does. Two lines of size 20, the widest 120, in a 200 x 100 rect
// at the origin give {40, 30, 120, 40}. The box can be larger than the rect.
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

// The minimum of 1 applies before scaling, so a small window can still bring the result below one
// pixel.
float TextPixels(const Text& text, const UiScale& scale) {
    return std::max(1.0f, static_cast<float>(text.fontSize)) * scale.scale;
}

void UiView::Draw(ImDrawList& dl, const UiScale& scale, Fonts& fonts, SpriteCache& sprites,
                  Vec2 mouse, size_t first) const {
    int hover = HitTest(mouse);
    const std::vector<UiItem>& items = layout_.items();
    // The item under the mouse names the widget it belongs to by index, so pointing at such an
    // item shades that button.
    int hoverWidget = hover >= 0 ? items[static_cast<size_t>(hover)].widget : -1;
    for (size_t i = first; i < items.size(); ++i) {
        const UiItem& it = items[i];
        if (!it.object) continue;
        ScreenRect r = scale.ToWindow(it.rect);
        ScreenRect clip = scale.ToWindow(it.clip.Intersect(kWholeScreen));
        // Narrows the clip already in force. Any path from here on must reach the PopClipRect at
        // the end of the loop, or later items inherit this clip.
        dl.PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.x + clip.width, clip.y + clip.height),
                        true);
        ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
        if (Image* img = it.image.get()) {
            float fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
            ImVec2 fb(r.x + r.width * fill, b.y);
            const SpriteTexture* tex =
                img->sprite.empty() ? nullptr : &sprites.Get(img->sprite.name);
            // No sprite leaves tex null and gives a plain coloured rect; a sprite without a
            // texture gives the rect and the missing marker.
            if (tex && tex->texture) {
                const Vec2 span = it.pictureSpan;
                // The span is the share of the texture shown, taken from its middle: 0.5 shows
                // 0.25 to 0.75.
                const float u0 = (1 - span.x) / 2, v0 = (1 - span.y) / 2;
                // An opaque picture (a menu's backdrop, a panel) is copied, not blended: on a
                // phone-class GPU blending a whole screen costs a read of every pixel.
                const bool opaque = tex->opaque && img->color.a >= 0.999f;
                if (opaque) dl.AddCallback(DrawWithoutBlending, nullptr);
                // The quad and its u range shrink together, so a partial fill cuts the picture
                // instead of squeezing it: at fill 0.25 and span 1, a 200 wide picture draws 50
                // wide with u from 0 to 0.25.
                dl.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex->texture)), a,
                            fb, ImVec2(u0, v0), ImVec2(u0 + span.x * fill, v0 + span.y),
                            ToImColor(img->color));
                // Has the backend set its state up again; otherwise blending would stay off for
                // the items that follow.
                if (opaque) dl.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
            } else if (fill > 0) {
                dl.AddRectFilled(a, fb, ToImColor(img->color));
                if (tex && img->color.a > 0.05f)
                    DrawMissingMarker(dl, fonts, scale, r, img->sprite.name);
            }
        }
        if (Button* btn = it.button.get()) {
            if (!it.image) dl.AddRectFilled(a, b, IM_COL32(70, 70, 80, 220), 4 * scale.scale);
            bool self = hoverWidget == static_cast<int>(i);
            // Disabled wins over pressed and hovered. The pressed shade also needs the pointer
            // over the button, so it goes when the pointer slides off.
            if (!btn->interactable) {
                dl.AddRectFilled(a, b, IM_COL32(40, 40, 40, 110));
            } else if (self && pointer_.pressedButton() == it.button) {
                dl.AddRectFilled(a, b, IM_COL32(0, 0, 0, 60));
            } else if (self) {
                dl.AddRectFilled(a, b, IM_COL32(255, 255, 255, 40));
            }
        }
        if (Slider* s = it.slider.get()) {
            float range = s->maxValue - s->minValue;
            // Equal limits would divide by zero and put the knob at the left end. With limits 0
            // and 10, a value of 2.5 puts it a quarter of the way along.
            float t = range != 0 ? std::clamp((s->value - s->minValue) / range, 0.0f, 1.0f) : 0;
            float cy = (a.y + b.y) / 2, h = std::max(r.height * 0.25f, 3.0f);
            dl.AddRectFilled(ImVec2(a.x, cy - h / 2), ImVec2(b.x, cy + h / 2),
                             IM_COL32(40, 40, 40, 200), h / 2);
            dl.AddRectFilled(ImVec2(a.x, cy - h / 2), ImVec2(a.x + r.width * t, cy + h / 2),
                             IM_COL32(90, 160, 240, 230), h / 2);
            float knob = std::max(r.height * 0.45f, 5.0f);
            dl.AddCircleFilled(ImVec2(a.x + r.width * t, cy), knob, IM_COL32(235, 235, 235, 255));
        }
        // Comes last so that the button's shade does not tint the label.
        if (Text* txt = it.text.get(); txt && !txt->text.empty()) {
            const float size = TextPixels(*txt, scale);
            DrawCentredText(dl, fonts.Pick(size), size, r, txt->text, ToImColor(txt->color));
        }
        dl.PopClipRect();
    }
}

}  // namespace eng::desktop
