// The sound decoder: an input is a WAV file. A clip it accepts has a finite length and the
// samples that length says.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    std::string error;
    auto clip = eng::DecodeWav(bytes, "fuzz", &error);
    if (!clip) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!std::isfinite(clip->length) || clip->sampleRate <= 0) std::abort();
    return 0;
}
