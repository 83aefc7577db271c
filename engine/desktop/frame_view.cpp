#include "engine/desktop/frame_view.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <algorithm>

namespace eng::desktop {

namespace {

double Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

int TopCover(const UiView& ui, const UiScale& scale, int width, int height, SpriteCache& sprites) {
    constexpr float kSlack = 0.5f;
    const std::vector<UiItem>& items = ui.items();
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        const UiItem& it = items[static_cast<size_t>(i)];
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
        if (covers(r) && covers(clip)) return i;
    }
    return -1;
}

bool FrameView::Start(gl::Api api) {
    // The backend's shaders: GLSL ES 3.00 on ES (and WebGL 2), 3.30 on a core context.
    started_ = ImGui_ImplOpenGL3_Init(api == gl::Api::Es ? "#version 300 es" : "#version 330 core");
    if (started_) {
        scene_ = std::make_unique<SceneView>();
        picture_ = std::make_unique<UiPicture>();
    }
    return started_;
}

FrameView::~FrameView() {
    // GL objects go while the context is still current.
    scene_.reset();
    picture_.reset();
    sprites_.Clear();
    if (started_) ImGui_ImplOpenGL3_Shutdown();
}

void FrameView::Draw(int width, int height, const std::function<void()>& newFrame,
                     const std::function<Vec2(const UiScale&)>& pointer,
                     const std::function<void(const UiScale&)>& beforeRender, bool finish,
                     FrameSplit& split, bool keepUi) {
    double t0 = Seconds();
    ImGui_ImplOpenGL3_NewFrame();
    newFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    UiScale scale = UiScale::ForWindow(io.DisplaySize.x, io.DisplaySize.y);
    ui_.Layout();
    // A menu's opaque backdrop hides the whole 3D view and everything laid out before it:
    // none of that is drawn at all.
    const int cover = TopCover(ui_, scale, static_cast<int>(io.DisplaySize.x),
                               static_cast<int>(io.DisplaySize.y), sprites_);
    split.sceneDrawn = cover < 0;
    if (split.sceneDrawn) {
        scene_->Draw(width, height);
        split.stats = scene_->stats();
        picture_->Forget();
    } else {
        split.stats = {};
    }
    if (finish) glFinish();
    double t1 = Seconds();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    // The immediate-mode overlays (crosshair, hit arcs, minimap, readout) belong to the view:
    // the UI draws over them, so a menu or a cover panel hides them.
    if (split.sceneDrawn) gui_.Draw(dl, scale, fonts_);
    ui_.Draw(dl, scale, fonts_, sprites_, pointer(scale), std::max(cover, 0));
    if (beforeRender) beforeRender(scale);
    ImGui::Render();
    ImDrawData& data = *ImGui::GetDrawData();
    split.uiKept = false;
    if (split.sceneDrawn) {
        ImGui_ImplOpenGL3_RenderDrawData(&data);
    } else {
        // Over the background the covering UI leaves nowhere to be seen.
        static constexpr float kBackground[3] = {0.08f, 0.08f, 0.1f};
        if (!keepUi) picture_->Forget();
        split.uiKept = picture_->Draw(data, width, height, kBackground);
        // The state ImGui's backend leaves.
        glUseProgram(0);
        glBindVertexArray(0);
        glEnable(GL_BLEND);
    }
    if (finish) glFinish();
    split.scene = t1 - t0;
    split.ui = Seconds() - t1;
}

}  // namespace eng::desktop
