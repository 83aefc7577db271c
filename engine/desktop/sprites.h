// Pictures for UI images: assets/sprites/<name>.png, decoded with stb_image into OpenGL textures
// once and kept. A picture that is missing or unreadable is a warning in the log (once per name)
// and the view draws its "missing" marker in its place.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

namespace eng::desktop {

struct SpriteTexture {
    unsigned texture = 0;  // 0: no picture for this name
    int width = 0, height = 0;
    bool opaque = false;  // every pixel of the picture is opaque
    bool missing() const { return texture == 0; }
};

class SpriteCache {
public:
    ~SpriteCache();
    // The texture of a sprite, loading it on first use (needs the GL context).
    const SpriteTexture& Get(const std::string& name);
    // Frees every texture (before the GL context goes).
    void Clear();

private:
    std::unordered_map<std::string, SpriteTexture> textures_;
};

// Pictures larger than this a side are refused before they are decoded (sprites are far smaller).
constexpr int kLargestPicture = 8192;
// RGBA pixels of a picture's bytes (free with stbi_image_free), or null with why not.
unsigned char* DecodePicture(const unsigned char* data, size_t size, int& w, int& h,
                             std::string& why);
// The same for a file.
unsigned char* LoadPicture(const std::string& file, int& w, int& h, std::string& why);

// Why the picture decoder refused the last picture, in words: its own reason, or a plain one
// when it gave none that reads (an empty or unprintable one).
std::string PictureRefusal();

}  // namespace eng::desktop
