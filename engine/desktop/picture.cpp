#include "engine/desktop/picture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <stb_image_write.h>
#include <algorithm>
#include <vector>

#include "engine/desktop/scene_view.h"
#include "engine/gameobject.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/world.h"

namespace eng::desktop {

namespace {

constexpr int kSupersample = 2;  // drawn at twice the size and averaged down: smooth edges

// The GL context and everything made in it, released in reverse order.
struct Context {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    GLuint fbo = 0, colour = 0, depth = 0;
    bool runtime = false;
    std::filesystem::path dataDir;
    ~Context() {
        if (runtime) Runtime::Stop();
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colour) glDeleteTextures(1, &colour);
        if (depth) glDeleteRenderbuffers(1, &depth);
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

}  // namespace

bool RenderPicture(const PictureOptions& o, std::string& error) {
    if (o.width <= 0 || o.height <= 0 || o.width > 4096 || o.height > 4096) {
        error = "picture size out of range";
        return false;
    }
    Context c;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for OpenGL: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    c.window =
        SDL_CreateWindow("brastion picture", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (c.window) c.gl = SDL_GL_CreateContext(c.window);
    if (!c.gl) {
        error = std::string("no OpenGL context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(c.window, c.gl);

    const int w = o.width * kSupersample, h = o.height * kSupersample;
    glGenTextures(1, &c.colour);
    glBindTexture(GL_TEXTURE_2D, c.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &c.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, c.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &c.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, c.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "no offscreen framebuffer on this OpenGL";
        return false;
    }

    // The runtime, on a scratch data folder, holds the model while it is drawn.
    c.dataDir = std::filesystem::temp_directory_path() /
                ("brastion-picture-" + std::to_string(SDL_GetTicks64()) + "-" +
                 std::to_string(reinterpret_cast<uintptr_t>(&c) & 0xffff));
    RuntimeOptions ro;
    ro.dataDir = c.dataDir;
    std::string startError;
    if (!Runtime::Start(ro, &startError)) {
        error = startError;
        return false;
    }
    c.runtime = true;
    GameObject* root = SceneBuilder::BuildTemplate(o.templatePath, nullptr, &error);
    if (!root) return false;
    World::Get().FinishBuilding(*root);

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
    float radius = (hi - lo).Length() / 2 + 0.01f;
    view.eye = centre - view.rotation * Vec3::Forward() * (radius * 4);
    Mat4 eyeSpace = ViewMatrix(view.eye, view.rotation);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        Vec3 e = eyeSpace.Project(p);
        x0 = std::min(x0, e.x), x1 = std::max(x1, e.x);
        y0 = std::min(y0, e.y), y1 = std::max(y1, e.y);
    }
    float aspect = static_cast<float>(o.width) / static_cast<float>(o.height);
    float halfW = (x1 - x0) / 2, halfH = (y1 - y0) / 2;
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    halfW = std::max(halfW, halfH * aspect);
    halfH = halfW / aspect;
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
    scene.DrawPicture(w, h, view);
    glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
    std::vector<unsigned char> big(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, big.data());

    // Average each block down, weighting colour by coverage so that edges do not darken, and
    // turn the rows top down.
    std::vector<unsigned char> out(static_cast<size_t>(o.width) * o.height * 4);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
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
