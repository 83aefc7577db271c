// The picture of one frame of the window: the 3D view (left out under an opaque panel that
// covers the whole window, such as a menu's backdrop), then the immediate-mode GUI and the UI
// widgets through Dear ImGui's OpenGL 3 backend. The window and the render benchmark draw their
// frames with it, so that the benchmark measures what the player sees.
#pragma once

#include <functional>
#include <memory>

#include "engine/desktop/desktop_gui.h"
#include "engine/desktop/fonts.h"
#include "engine/desktop/gl.h"
#include "engine/desktop/scene_view.h"
#include "engine/desktop/sprites.h"
#include "engine/desktop/ui_view.h"

namespace eng::desktop {

// How long the parts of a frame took, in seconds, and what the 3D view drew.
struct FrameSplit {
    double update = 0, scene = 0, ui = 0, swap = 0;
    bool sceneDrawn = false;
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
    // `finish`, each part waits for the GPU to finish it, so that its time is its own.
    void Draw(int width, int height, const std::function<void()>& newFrame,
              const std::function<Vec2(const UiScale&)>& pointer,
              const std::function<void(const UiScale&)>& beforeRender, bool finish,
              FrameSplit& split);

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
};

// Whether an opaque picture or fill laid out by `ui` covers the whole window: nothing under it,
// the 3D view included, can be seen.
bool CoveredByUi(const UiView& ui, const UiScale& scale, int width, int height,
                 SpriteCache& sprites);

}  // namespace eng::desktop
