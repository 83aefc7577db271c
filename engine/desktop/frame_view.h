// The picture of one frame of the window: the 3D view, then the immediate-mode GUI and the UI
// widgets through Dear ImGui's OpenGL 3 backend; under an opaque panel that covers the whole
// window, such as a menu's backdrop, only the panel and what lies over it are drawn. The window and
// the render benchmark draw their frames with it, so that the benchmark measures what the player
// sees.
#pragma once

#include <functional>
#include <memory>

#include "engine/desktop/desktop_gui.h"
#include "engine/desktop/fonts.h"
#include "engine/desktop/gl.h"
#include "engine/desktop/scene_view.h"
#include "engine/desktop/sprites.h"
#include "engine/desktop/ui_picture.h"
#include "engine/desktop/ui_view.h"

namespace eng::desktop {

// How long the parts of a frame took, in seconds, and what the 3D view and the UI drew.
struct FrameSplit {
    double update = 0, scene = 0, ui = 0, swap = 0;
    bool sceneDrawn = false;
    bool uiKept = false;  // the UI shown from the picture an earlier frame drew of it
    SceneStats stats;
};

class FrameView {
public:
    // Starts ImGui's OpenGL 3 backend on the current context (the ImGui context and its fonts
    // made); false when it does not start.
    bool Start(gl::Api api);
    ~FrameView();

    // Draws the frame into the current framebuffer of `width` x `height` pixels. `newFrame`
    // starts ImGui's frame on the platform's side (the display size, input); `pointer` gives the
    // pointer in reference points (far away when unknown); `beforeRender` runs once the UI is
    // laid out and queued, before it is drawn (the window writes its layout file then). With
    // `finish`, each part waits for the GPU to finish it, so that its time is its own. Under an
    // opaque full-screen UI the UI is shown from a kept picture of it while it draws the same
    // (ui_picture.h); `keepUi` false draws it anew every frame.
    void Draw(int width, int height, const std::function<void()>& newFrame,
              const std::function<Vec2(const UiScale&)>& pointer,
              const std::function<void(const UiScale&)>& beforeRender, bool finish,
              FrameSplit& split, bool keepUi = true);

    UiView& ui() { return ui_; }
    DesktopGui& gui() { return gui_; }
    Fonts& fonts() { return fonts_; }
    SpriteCache& sprites() { return sprites_; }

private:
    bool started_ = false;
    UiView ui_;
    DesktopGui gui_;
    Fonts fonts_;
    SpriteCache sprites_;
    std::unique_ptr<SceneView> scene_;
    std::unique_ptr<UiPicture> picture_;
};

// The last of the items laid out by `ui` that is an opaque picture or fill covering the whole
// window, or -1 when there is none: nothing under it, the 3D view included, can be seen.
int TopCover(const UiView& ui, const UiScale& scale, int width, int height, SpriteCache& sprites);

}  // namespace eng::desktop
