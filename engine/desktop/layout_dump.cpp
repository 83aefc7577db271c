/*
 * Turns a frame's laid-out widgets, GUI labels and filled rectangles into JSON text, and puts such
 * text on disk. DescribeLayout walks the three lists in their own order, passes their boxes
 * through the one UiScale so that they can be compared in window pixels, and drops text and fills
 * too faint to see. WriteLayout takes the finished string and knows nothing of its content, so the
 * two are called one after the other by whoever wants a file.
 */
#include "engine/desktop/layout_dump.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/desktop/desktop_gui.h"
#include "engine/desktop/fonts.h"
#include "engine/desktop/ui_view.h"
#include "engine/gameobject.h"

namespace eng::desktop {

namespace {

nlohmann::json Rect(const ScreenRect& r) {
    return nlohmann::json::array({r.x, r.y, r.width, r.height});
}

// The item of the nearest enclosing object that has one, or -1.
int ParentItem(const std::vector<UiItem>& items, size_t index) {
    const GameObject* o = items[index].object.get();
    // Nearer ancestors are tried first, and only items listed before this one are searched. If the
    // direct parent has no item but the grandparent is item 2, item 5 gets 2.
    for (Transform* t = o ? o->transform.parent() : nullptr; t; t = t->parent())
        for (size_t j = index; j-- > 0;)
            if (items[j].object.get() == &t->gameObject()) return static_cast<int>(j);
    return -1;
}

// A clip this wide or wider, measured before the conversion to window pixels, counts as no clip.
constexpr float kNoClip = 1e5f;

}  // namespace

std::string DescribeLayout(const UiView& ui, const DesktopGui& gui, const UiScale& scale,
                           const Fonts& fonts, int width, int height, int frame) {
    nlohmann::json items = nlohmann::json::array();
    const std::vector<UiItem>& all = ui.items();
    for (size_t i = 0; i < all.size(); ++i) {
        const UiItem& it = all[i];
        const GameObject* o = it.object.get();
        // Ids are indices into ui.items(), so a skipped item leaves a gap and the ids still agree
        // with what ParentItem returns.
        if (!o) continue;
        nlohmann::json j{{"id", i},
                         {"parent", ParentItem(all, i)},
                         {"name", o->name},
                         {"rect", Rect(scale.ToWindow(it.rect))}};
        if (it.clip.width < kNoClip) j["clip"] = Rect(scale.ToWindow(it.clip));
        if (const Button* b = it.button.get()) j["button"] = b->interactable;
        if (it.slider) j["slider"] = true;
        if (it.scroll) j["scroll"] = true;
        if (const Image* img = it.image.get())
            j["image"] = {{"alpha", img->color.a},
                          {"color", {img->color.r, img->color.g, img->color.b}},
                          {"sprite", img->sprite.name}};
        if (const Text* t = it.text.get(); t && !t->text.empty() && t->color.a > 0.001f) {
            // The same pixel size picks the font and measures the lines; using two sizes would
            // give a box that does not fit the text.
            const float size = TextPixels(*t, scale);
            const ScreenRect r = scale.ToWindow(it.rect);
            j["text"] = {{"text", t->text},
                         {"rect", Rect(CentredTextBounds(fonts.Pick(size), size, r, t->text))}};
        }
        items.push_back(std::move(j));
    }
    nlohmann::json labels = nlohmann::json::array();
    for (const GuiLabel& l : gui.labels())
        if (!l.text.empty() && l.color.a > 0.001f)
            labels.push_back(
                {{"text", l.text}, {"rect", Rect(DesktopGui::LabelBounds(l, scale, fonts))}});
    nlohmann::json fills = nlohmann::json::array();
    for (const GuiShape& s : gui.shapes())
        if (s.kind == GuiShape::Kind::Rect && s.color.a > 0.001f)
            fills.push_back(Rect(DesktopGui::ShapeBounds(s, scale)));
    // One item a line, for a person reading it too.
    auto lines = [](const nlohmann::json& list) {
        // The comma goes before each entry but the first, so an empty list still comes out as
        // valid JSON.
        std::string out = "[";
        for (size_t i = 0; i < list.size(); ++i)
            out += (i ? ",\n  " : "\n  ") + list[i].dump();
        return out + "\n ]";
    };
    return "{\"window\": " + nlohmann::json::array({width, height}).dump() +
           ", \"frame\": " + std::to_string(frame) + ",\n \"items\": " + lines(items) +
           ",\n \"labels\": " + lines(labels) + ",\n \"fills\": " + lines(fills) + "\n}";
}

bool WriteLayout(const std::filesystem::path& file, const std::string& layout, std::string& error) {
    // The suffix keeps the temporary file in the target's own folder, so the rename does not cross
    // file systems.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << layout << '\n';
        // Flushing here brings a failed write to light; the destructor would close the stream
        // without a report. The block ends before the rename so that the file is closed by then.
        if (!out.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace eng::desktop
