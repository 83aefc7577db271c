#include "engine/desktop/sprites.h"

#include <stb_image.h>

#include "engine/desktop/gl.h"

#include "engine/assets.h"
#include "engine/log.h"

namespace eng::desktop {

std::string PictureRefusal() {
    const char* why = stbi_failure_reason();
    bool readable = why && *why;
    for (const char* p = why; readable && *p; ++p)
        readable = *p >= ' ' && *p < 0x7f;
    return readable ? why : "not a picture the decoder can read";
}

SpriteCache::~SpriteCache() {
    // Textures die with the GL context; Clear() runs while it is current.
    textures_.clear();
}

const SpriteTexture& SpriteCache::Get(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    SpriteTexture t;
    std::string file = SpriteFile(name).string();
    int w = 0, h = 0, channels = 0;
    if (unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4)) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        bool opaque = true;
        for (size_t i = 3; opaque && i < static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
             i += 4)
            opaque = pixels[i] == 255;
        stbi_image_free(pixels);
        t = {id, w, h, opaque};
    } else {
        Log::Warning("sprite '" + name + "' has no picture: " + file + " (" + PictureRefusal() +
                     ")");
    }
    return textures_.emplace(name, t).first->second;
}

void SpriteCache::Clear() {
    for (auto& [name, t] : textures_)
        if (t.texture) glDeleteTextures(1, &t.texture);
    textures_.clear();
}

}  // namespace eng::desktop
