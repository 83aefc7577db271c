#include "engine/desktop/frame_view.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace eng::desktop {

namespace {

double Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

bool CoveredByUi(const UiView& ui, const UiScale& scale, int width, int height,
                 SpriteCache& sprites) {
    constexpr float kSlack = 0.5f;
    for (const UiItem& it : ui.items()) {
        const Image* img = it.image.get();
        if (!img || !it.object || img->color.a < 0.999f || img->fillAmount < 1) continue;
        if (!img->sprite.empty()) {
            const SpriteTexture& tex = sprites.Get(img->sprite.name);
            if (!tex.texture || !tex.opaque) continue;
        }
        ScreenRect r = scale.ToWindow(it.rect);
        ScreenRect clip = scale.ToWindow(it.clip);
        auto covers = [&](const ScreenRect& c) {
            return c.x <= kSlack && c.y <= kSlack && c.x + c.width >= width - kSlack &&
                   c.y + c.height >= height - kSlack;
        };
        if (covers(r) && covers(clip)) return true;
    }
    return false;
}

bool FrameView::Start(gl::Api api) {
    // The backend's shaders: GLSL ES 3.00 on ES (and WebGL 2), 3.30 on a core context.
    started_ = ImGui_ImplOpenGL3_Init(api == gl::Api::Es ? "#version 300 es" : "#version 330 core");
    if (started_) scene_ = std::make_unique<SceneView>();
    return started_;
}

FrameView::~FrameView() {
    // GL objects go while the context is still current.
    scene_.reset();
    sprites_.Clear();
    if (started_) ImGui_ImplOpenGL3_Shutdown();
}

void FrameView::Draw(int width, int height, const std::function<void()>& newFrame,
                     const std::function<Vec2(const UiScale&)>& pointer,
                     const std::function<void(const UiScale&)>& beforeRender, bool finish,
                     FrameSplit& split) {
    double t0 = Seconds();
    ImGui_ImplOpenGL3_NewFrame();
    newFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    UiScale scale = UiScale::ForWindow(io.DisplaySize.x, io.DisplaySize.y);
    ui_.Layout();
    // A menu's opaque backdrop hides the whole 3D view: it is not drawn at all.
    split.sceneDrawn = !CoveredByUi(ui_, scale, static_cast<int>(io.DisplaySize.x),
                                    static_cast<int>(io.DisplaySize.y), sprites_);
    if (split.sceneDrawn) {
        scene_->Draw(width, height);
        split.stats = scene_->stats();
    } else {
        glViewport(0, 0, width, height);
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        split.stats = {};
    }
    if (finish) glFinish();
    double t1 = Seconds();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    // The immediate-mode overlays (crosshair, hit arcs, minimap, readout) belong to the view:
    // the UI draws over them, so a menu or a cover panel hides them.
    gui_.Draw(dl, scale, fonts_);
    ui_.Draw(dl, scale, fonts_, sprites_, pointer(scale));
    if (beforeRender) beforeRender(scale);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (finish) glFinish();
    split.scene = t1 - t0;
    split.ui = Seconds() - t1;
}

}  // namespace eng::desktop
