// A full-screen UI (a menu over its opaque backdrop) drawn into a picture of its own and shown
// from it again for as long as what it draws stays the same: a menu standing still costs one
// copy a frame instead of every layer it is made of. Whether two frames draw the same is told
// from Dear ImGui's draw data itself (every vertex, index, clip, texture and callback), so any
// change at all, a hover, a scroll, a counter, draws the UI anew.
#pragma once

#include <vector>

#include "engine/desktop/gl.h"

struct ImDrawData;

namespace eng::desktop {

// What one frame of the UI drew.
struct UiDrawStats {
    int commands = 0;  // draw commands (callbacks included)
    int triangles = 0;
    int textures = 0;    // different textures drawn with
    double covered = 0;  // pixels the triangles cover, each layer counted, within their clips
};
UiDrawStats MeasureUi(const ImDrawData& data);

// Everything a frame of `data` draws with, over a background of `clear` in a framebuffer of
// `width` x `height`, as bytes that are equal exactly when two frames draw the same.
void DescribeDrawing(const ImDrawData& data, int width, int height, const float clear[3],
                     std::vector<unsigned char>& out);

// Not copied: it holds GL objects (its texture copy is not copyable either).
class UiPicture {
public:
    ~UiPicture();  // the GL context must still be current

    // Draws `data` over a background of `clear` (RGB) into the framebuffer bound now, of
    // `width` x `height` pixels: from the kept picture when it drew the same; a frame that
    // draws what the one before drew is drawn into the picture first, and any other straight
    // into the framebuffer. True when the kept picture served.
    bool Draw(ImDrawData& data, int width, int height, const float clear[3]);
    // Drops what the picture holds (the next Draw draws anew).
    void Forget() {
        drawn_.clear();
        last_.clear();
    }

private:
    // The draw data the picture holds, the last frame's, and this frame's.
    std::vector<unsigned char> drawn_, last_, next_;
    gl::RenderTarget target_;
    gl::TextureCopy copy_;
};

}  // namespace eng::desktop
