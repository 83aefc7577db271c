#include "engine/desktop/sprites.h"

#include <stb_image.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/desktop/gl.h"

#include "engine/assets.h"
#include "engine/log.h"

namespace eng::desktop {

namespace {

bool IsPng(const unsigned char* data, size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// Whether every chunk of a PNG lies within the data. The decoder sets aside room for a chunk as
// long as its length field says before it reads the chunk, so a few bytes claiming a gigabyte
// would have it allocate that much; a PNG whose chunks run past its end is refused first.
bool PngChunksFit(const unsigned char* data, size_t size) {
    if (!IsPng(data, size)) return true;
    for (size_t at = 8; at + 8 <= size;) {
        const uint64_t length = (uint64_t(data[at]) << 24) | (uint64_t(data[at + 1]) << 16) |
                                (uint64_t(data[at + 2]) << 8) | uint64_t(data[at + 3]);
        // Length, type, the data and its checksum.
        if (length + 12 > size - at) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return true;  // a cut-off tail: the decoder refuses it by itself
}

}  // namespace

unsigned char* DecodePicture(const unsigned char* data, size_t size, int& w, int& h,
                             std::string& why) {
    int channels = 0;
    if (size > size_t(INT32_MAX)) {
        why = "too large a file";
        return nullptr;
    }
    if (!PngChunksFit(data, size)) {
        why = "a chunk longer than the file";
        return nullptr;
    }
    // The decoder reads past its buffer on 16-bit samples outside a PNG (a portable anymap whose
    // maximum value is over 255 and whose pixels fall short); the game's pictures are 8-bit.
    if (stbi_is_16_bit_from_memory(data, int(size)) && !IsPng(data, size)) {
        why = "16-bit samples outside a PNG";
        return nullptr;
    }
    // The size first: a header may claim more pixels than any sprite has.
    if (stbi_info_from_memory(data, int(size), &w, &h, &channels) &&
        (w > kLargestPicture || h > kLargestPicture)) {
        why = std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
              std::to_string(kLargestPicture) + " a side";
        return nullptr;
    }
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!pixels) {
        why = PictureRefusal();
    } else if (w <= 0 || h <= 0) {
        // The decoder takes a bare header ("P5" and nothing more) for a picture of no pixels.
        stbi_image_free(pixels);
        pixels = nullptr;
        why = std::to_string(w) + " x " + std::to_string(h) + " pixels, an empty picture";
    }
    return pixels;
}

unsigned char* LoadPicture(const std::string& file, int& w, int& h, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "can't fopen";
        return nullptr;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), {});
    return DecodePicture(data.data(), data.size(), w, h, why);
}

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
    int w = 0, h = 0;
    std::string why;
    if (unsigned char* pixels = LoadPicture(file, w, h, why)) {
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
        Log::Warning("sprite '" + name + "' has no picture: " + file + " (" + why + ")");
    }
    return textures_.emplace(name, t).first->second;
}

void SpriteCache::Clear() {
    for (auto& [name, t] : textures_)
        if (t.texture) glDeleteTextures(1, &t.texture);
    textures_.clear();
}

}  // namespace eng::desktop
