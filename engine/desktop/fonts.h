// The fonts the window draws text with: one face at a few sizes, so that large titles and small
// labels both stay sharp.
#pragma once

#include <vector>

struct ImFont;

namespace eng::desktop {

class Fonts {
public:
    // Adds the faces to the current ImGui font atlas, before its texture is built. Falls back to
    // ImGui's built-in font when the TrueType file is missing.
    void Load();
    // The face closest to `pixels` high (at least that size when one is).
    ImFont* Pick(float pixels) const;

private:
    std::vector<ImFont*> faces_;  // ascending size
};

}  // namespace eng::desktop
