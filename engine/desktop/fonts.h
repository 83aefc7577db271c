// The fonts the window draws text with: one face at a few sizes, so that large titles and small
// labels both stay sharp.
#pragma once

#include <string>
#include <vector>

struct ImFont;

namespace eng::desktop {

// The file of the sans-serif face the window writes with, DejaVu Sans where installed, as the
// system's font configuration (fontconfig) finds it; empty with the reason in `why` when it
// finds no scalable TrueType or OpenType face. Builds without fontconfig (the browser's) look
// in the usual Debian and Arch places.
std::string FindFontFile(std::string* why = nullptr);

class Fonts {
public:
    // Adds the faces to the current ImGui font atlas, before its texture is built. Falls back to
    // ImGui's built-in font when no font file is found or loads, and returns the warning to
    // give then (empty when the face loaded).
    std::string Load();
    // The face closest to `pixels` high (at least that size when one is).
    ImFont* Pick(float pixels) const;

private:
    std::vector<ImFont*> faces_;  // ascending size
};

}  // namespace eng::desktop
