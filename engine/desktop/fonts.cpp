/*
 * Finds a font file, loads it into the ImGui atlas at several sizes and picks one of them for a
 * wanted height. Load asks FindFontFile, which has a fontconfig form and a fixed-path form, and
 * turns to ImGui's own font when that yields nothing usable. Pick relies on the order in which
 * Load adds the sizes.
 */
#include "engine/desktop/fonts.h"

#include <imgui.h>

#include <filesystem>

#ifdef BRASTION_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace eng::desktop {

namespace {
// Latin with its accents, and the typographic quotes, dashes and ellipsis the game's texts use.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0};

bool IsFontFile(const std::filesystem::path& p) {
    std::error_code ec;
    const std::string ext = p.extension().string();
    return (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF") &&
           std::filesystem::is_regular_file(p, ec);
}
}  // namespace

#ifdef BRASTION_HAS_FONTCONFIG
std::string FindFontFile(std::string* why) {
    // A configuration of its own, so the lookup sees the fonts as they are now.
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    FcBool scalable = FcFalse;
    // FcFontMatch gives the nearest font it knows, not necessarily the one named, so a bitmap face
    // or another file type has to be turned away here.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
        IsFontFile(reinterpret_cast<const char*>(path)))
        file = reinterpret_cast<const char*>(path);
    // `path` points into `match`, so `file` had to take its copy before this.
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    if (file.empty() && why)
        *why = "fontconfig finds no scalable TrueType or OpenType font (Debian: fonts-dejavu-core)";
    return file;
}
#else
std::string FindFontFile(std::string* why) {
    for (const char* file :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"})
        if (IsFontFile(file)) return file;
    if (why) *why = "no DejaVuSans.ttf in /usr/share/fonts";
    return {};
}
#endif

std::string Fonts::Load() {
    ImGuiIO& io = ImGui::GetIO();
    faces_.clear();
    std::string why;
    const std::string file = FindFontFile(&why);
    if (!file.empty()) {
        // Smallest first, as Pick scans upwards. ImGui keeps the kGlyphRanges pointer until the
        // atlas is built, so that array has to be static.
        for (float size : {16.0f, 28.0f, 48.0f, 80.0f})
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(file.c_str(), size, nullptr, kGlyphRanges))
                faces_.push_back(f);
        if (!faces_.empty()) return {};
        why = file + " does not load as a font";
    }
    faces_.push_back(io.Fonts->AddFontDefault());
    return why + "; the window writes with ImGui's built-in font";
}

// Gives the first size not below `pixels`: with the file loaded, 20 gets the 28 face and 100 the
// 80 one, the largest. Without any faces ImGui's current font serves.
ImFont* Fonts::Pick(float pixels) const {
    if (faces_.empty()) return ImGui::GetFont();
    for (ImFont* f : faces_)
        if (f->FontSize >= pixels) return f;
    return faces_.back();
}

}  // namespace eng::desktop
