// The picture decoder, as the window loads sprites: four channels from a PNG (or any format the
// decoder knows), one too large a side refused before it is decoded. A refusal gives a reason
// that reads as one (the sprite warning's).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <stb_image.h>

#include "engine/desktop/sprites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = 0, h = 0;
    std::string why;
    if (unsigned char* pixels = eng::desktop::DecodePicture(data, size, w, h, why)) {
        if (w <= 0 || h <= 0 || w > eng::desktop::kLargestPicture) std::abort();
        stbi_image_free(pixels);
        return 0;
    }
    bool readable = !why.empty();
    for (char c : why)
        readable = readable && std::isprint(static_cast<unsigned char>(c));
    if (!readable) {
        std::fprintf(stderr, "fuzz: a picture refused without a readable reason\n");
        std::abort();
    }
    return 0;
}
