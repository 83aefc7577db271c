/*
 * Loads one typeface at four sizes into the ImGui atlas, then picks among them by the pixel height
 * asked for.
 */
#include "engine/desktop/fonts.h"

#include <imgui.h>
#include <filesystem>

namespace eng::desktop {

namespace {
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};
// Latin with its accents, and the typographic quotes, dashes and ellipsis the game's texts use.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0};
}  // namespace

void Fonts::Load() {
    ImGuiIO& io = ImGui::GetIO();
    faces_.clear();
    for (const char* file : kFontFiles) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        for (float size : {16.0f, 28.0f, 48.0f, 80.0f})
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(file, size, nullptr, kGlyphRanges))
                faces_.push_back(f);
        // The first file that gives a face wins, which keeps the list in one ascending run, as
        // Pick needs.
        if (!faces_.empty()) return;
    }
    faces_.push_back(io.Fonts->AddFontDefault());
}

ImFont* Fonts::Pick(float pixels) const {
    if (faces_.empty()) return ImGui::GetFont();
    // The first face that is big enough is the smallest such one: 20 pixels gets 28, while 100
    // falls through to 80.
    for (ImFont* f : faces_)
        if (f->FontSize >= pixels) return f;
    return faces_.back();
}

}  // namespace eng::desktop
