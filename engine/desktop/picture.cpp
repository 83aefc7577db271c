/*
 * Draws one model template into a hidden framebuffer and saves it as a PNG with transparency.
 * RenderPicture opens an Offscreen, starts the runtime on a throwaway data folder, builds the
 * template, fits an orthographic camera to its bounds, draws at a multiple of the asked size and
 * averages that down. The order matters: drawing needs a current context, and the camera needs the
 * built model's bounds. A failure returns false, and the destructors of the locals undo what was
 * set up.
 */
#include "engine/desktop/picture.h"

#include <SDL.h>
#include <stb_image_write.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/desktop/gl.h"
#include "engine/desktop/scene_view.h"
#include "engine/detail/scene_loader.h"
#include "engine/gameobject.h"
#include "engine/runtime.h"
#include "engine/world.h"

namespace eng::desktop {

namespace {

// A 512 by 256 picture is drawn at 1024 by 512, and four drawn pixels make one saved pixel.
constexpr int kSupersample = 2;  // drawn at twice the size and averaged down: smooth edges

// The scratch runtime a picture's model is built in, gone with its data folder.
struct ScratchRuntime {
    std::filesystem::path dataDir;
    bool running = false;
    // The runtime stops before its data folder goes. After a failed start `running` is still
    // false, so only the folder is removed.
    ~ScratchRuntime() {
        if (running) Runtime::Stop();
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
    }
};

}  // namespace

Offscreen::~Offscreen() {
    // The framebuffer belongs to this context, so it is freed while the context is current and
    // before it is deleted.
    if (gl_) {
        MakeCurrent();
        target_.Free();
        SDL_GL_DeleteContext(gl_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || gl_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Offscreen::Open(int w, int h, std::string& error, bool gles) {
    const gl::Api api = gles ? gl::Api::Es : gl::Api::Core;
    // With no display at all, straight to SDL's offscreen driver: trying a display server first
    // only prints its complaints (SDL_VIDEODRIVER still chooses).
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset. The hint must be in place before SDL_InitSubSystem, which
    // picks the driver.
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for OpenGL: ") + SDL_GetError();
        return false;
    }
    gl::RequestContext(api);
    window_ =
        SDL_CreateWindow("brastion offscreen", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // A failed window leaves gl_ null, so the one check below reports either failure.
    if (window_) gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        error = std::string("no OpenGL context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    gl::SetCurrentApi(api);
    if (!target_.Make(w, h, GL_NEAREST)) {
        error = "no offscreen framebuffer on this OpenGL";
        return false;
    }
    return true;
}

void Offscreen::MakeCurrent() const {
    if (window_ && gl_) SDL_GL_MakeCurrent(window_, gl_);
}

// A new context's viewport has the window's size, 64 by 64 here, so without glViewport a drawing
// would fill only a corner of the framebuffer.
void Offscreen::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glViewport(0, 0, target_.width, target_.height);
}

void Offscreen::Finish() const {
    glFinish();
}

// glReadPixels waits for the drawing before it, so no Finish is needed first. An alignment of 1
// packs the rows without padding, the layout the buffer is sized for.
std::vector<unsigned char> Offscreen::Read() const {
    std::vector<unsigned char> px(static_cast<size_t>(target_.width) *
                                  static_cast<size_t>(target_.height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target_.width, target_.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

bool RenderPicture(const PictureOptions& o, std::string& error) {
    if (o.width <= 0 || o.height <= 0 || o.width > 4096 || o.height > 4096) {
        error = "picture size out of range";
        return false;
    }
    const int w = o.width * kSupersample, h = o.height * kSupersample;
    // Locals are destroyed in reverse order, so this context outlives both the SceneView and the
    // scratch runtime.
    Offscreen target;
    if (!target.Open(w, h, error)) return false;

    // The runtime, on a scratch data folder, holds the model while it is drawn.
    ScratchRuntime scratch;
    scratch.dataDir = std::filesystem::temp_directory_path() /
                      ("brastion-picture-" + std::to_string(SDL_GetTicks64()) + "-" +
                       std::to_string(reinterpret_cast<uintptr_t>(&scratch) & 0xffff));
    RuntimeOptions ro;
    ro.dataDir = scratch.dataDir;
    if (!Runtime::Start(ro, &error)) return false;
    scratch.running = true;
    GameObject* root = SceneBuilder::BuildTemplate(o.templatePath, nullptr, &error);
    if (!root) return false;
    SceneBuilder::FinishBuilding(*root);

    Vec3 lo, hi;
    if (!RendererBounds(lo, hi)) {
        error = "template " + o.templatePath + " has nothing to draw";
        return false;
    }
    // An orthographic camera from the side asked for, fitted around the model.
    ViewSetup view;
    view.orthographic = true;
    view.rotation = Quat::Euler(o.pitch, o.yaw, 0);
    Vec3 centre = (lo + hi) * 0.5f;
    // The extra 0.01 keeps the radius above zero even for bounds of a single point. With the eye
    // four radii from the centre, the box lies three to five radii away, between the near plane at
    // 0.01 and the far plane at ten radii.
    float radius = (hi - lo).Length() / 2 + 0.01f;
    view.eye = centre - view.rotation * Vec3::Forward() * (radius * 4);
    Mat4 eyeSpace = ViewMatrix(view.eye, view.rotation);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of `corner` picks one axis: corner 5, binary 101, is hi.x, lo.y, hi.z.
        Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        Vec3 e = eyeSpace.Project(p);
        x0 = std::min(x0, e.x), x1 = std::max(x1, e.x);
        y0 = std::min(y0, e.y), y1 = std::max(y1, e.y);
    }
    float aspect = static_cast<float>(o.width) / static_cast<float>(o.height);
    float halfW = (x1 - x0) / 2, halfH = (y1 - y0) / 2;
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Widens the shorter side to the picture's shape, so nothing is cut off or stretched. At
    // aspect 2, half sizes of 0.2 by 0.4 become 0.8 by 0.4, and 1 by 0.25 become 1 by 0.5.
    halfW = std::max(halfW, halfH * aspect);
    halfH = halfW / aspect;
    // The margin is taken from both sides: 0.06 leaves 0.88 of the picture for the model, so the
    // view grows by 1 / 0.88, about 1.14. The floor of 0.05 keeps the divisor positive for margins
    // of a half or more.
    float grow = 1 / std::max(0.05f, 1 - 2 * o.margin);
    halfW *= grow, halfH *= grow;
    view.projection =
        OrthoMatrix(cx - halfW, cx + halfW, cy - halfH, cy + halfH, 0.01f, radius * 10);
    view.farClip = radius * 10;

    SceneView scene;
    if (!scene.ready()) {
        error = "the 3D view's shaders did not build";
        return false;
    }
    target.Bind();
    scene.DrawPicture(w, h, view);
    std::vector<unsigned char> big = target.Read();

    // Average each block down, weighting colour by coverage so that edges do not darken, and
    // turn the rows top down.
    std::vector<unsigned char> out(static_cast<size_t>(o.width) * o.height * 4);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            // With two of four samples opaque at red 200 and two clear, the red sum 400 over the
            // alpha sum 2 gives 200, and the saved alpha is 255 * 2 / 4, rounded to 128. A block
            // with no coverage is written as clear black, which avoids dividing by zero.
            float rgb[3] = {}, alpha = 0;
            for (int sy = 0; sy < kSupersample; ++sy)
                for (int sx = 0; sx < kSupersample; ++sx) {
                    size_t src = (static_cast<size_t>(y * kSupersample + sy) * w +
                                  static_cast<size_t>(x * kSupersample + sx)) *
                                 4;
                    float a = big[src + 3] / 255.0f;
                    for (int k = 0; k < 3; ++k)
                        rgb[k] += big[src + static_cast<size_t>(k)] * a;
                    alpha += a;
                }
            size_t dst = (static_cast<size_t>(o.height - 1 - y) * o.width + x) * 4;
            for (int k = 0; k < 3; ++k)
                out[dst + static_cast<size_t>(k)] =
                    static_cast<unsigned char>(alpha > 0 ? std::min(255.0f, rgb[k] / alpha) : 0);
            out[dst + 3] = static_cast<unsigned char>(
                std::lround(255 * alpha / (kSupersample * kSupersample)));
        }
    if (!stbi_write_png(o.output.string().c_str(), o.width, o.height, 4, out.data(), o.width * 4)) {
        error = "cannot write " + o.output.string();
        return false;
    }
    return true;
}

}  // namespace eng::desktop
