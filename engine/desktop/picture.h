// Pictures of models for the game's sprites: a template built alone and drawn by the 3D view into
// an offscreen framebuffer, written as a PNG with a clear background. Needs a display (a virtual
// one will do) for the OpenGL context; nothing is shown.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/desktop/gl.h"

struct SDL_Window;

namespace eng::desktop {

// An OpenGL context on a hidden window with a framebuffer of its own to draw into, for pictures
// and benchmarks. Needs a display (a virtual one will do).
class Offscreen {
public:
    Offscreen() = default;
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;
    // False with a reason when there is no display, no OpenGL or no framebuffer of that size.
    // The context is OpenGL 3.3 core, or OpenGL ES 3.0 with `gles`.
    bool Open(int width, int height, std::string& error, bool gles = false);
    // Makes this context current (after another one was).
    void MakeCurrent() const;
    // Makes the framebuffer the target of drawing.
    void Bind() const;
    // Waits until every drawing command has run.
    void Finish() const;
    // The pixels, RGBA, bottom row first (as OpenGL has them).
    std::vector<unsigned char> Read() const;
    int width() const { return target_.width; }
    int height() const { return target_.height; }

private:
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    gl::RenderTarget target_;
};

struct PictureOptions {
    std::string templatePath;  // "Models/Guns/Pistol"
    std::filesystem::path output;
    int width = 512, height = 256;
    float yaw = -90;  // degrees; -90 looks at the model's right side (+x), its front (+z) right
    float pitch = 8;  // degrees down onto the model
    float margin = 0.06f;  // of the picture, around the model
};

// Writes the picture; false with a reason.
bool RenderPicture(const PictureOptions& options, std::string& error);

}  // namespace eng::desktop
