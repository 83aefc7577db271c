// Pictures of models for the game's sprites: a template built alone and drawn by the 3D view into
// an offscreen framebuffer, written as a PNG with a clear background. Needs a display (a virtual
// one will do) for the OpenGL context; nothing is shown.
#pragma once

#include <filesystem>
#include <string>

namespace eng::desktop {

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
