/*
 * Finds the game's data folder and reads sound clips from it. The folder is one shared path:
 * FindAssetsDir tries the candidates and stores the first usable one, and the sprite and clip
 * paths are built from it at each call. LoadClip checks the name, reads the file, has DecodeWav
 * turn it into mono samples and caches the result. Failures come back as text in an optional
 * `error`, not as exceptions of this code's own.
 */
#include "engine/assets.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace eng {

namespace {
namespace fs = std::filesystem;

// The starting value is worked out on the first call and is not checked for usability; an empty
// BRASTION_ASSETS counts as not set.
fs::path& Dir() {
    static fs::path dir = [] {
        if (const char* env = std::getenv("BRASTION_ASSETS"); env && *env) return fs::path(env);
        return fs::path(BRASTION_SOURCE_ASSETS);
    }();
    return dir;
}

// Empty when `dir` can serve as the data folder, else why not.
std::string UnusableReason(const fs::path& dir) {
    // With an error code the filesystem calls report a failure as false instead of throwing, so an
    // unreadable path becomes a reason in the list.
    std::error_code ec;
    if (!fs::exists(dir, ec)) return "no such folder";
    if (!fs::is_directory(dir, ec)) return "not a folder";
    const fs::path index = dir / "scenes" / "index.json";
    if (!fs::exists(index, ec)) return "no scenes/index.json in it";
    std::ifstream in;
    if (!OpenAssetFile(index, in)) return "scenes/index.json cannot be read";
    return {};
}

// The folder the running program's file is in; empty when the system does not say.
fs::path ExecutableDir() {
    std::error_code ec;
    // On Linux this link names the running program's file. Where it cannot be read the result is
    // empty and FindAssetsDir skips the installed folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path();
}

// Puts four little-endian bytes together, whatever the host's byte order or the pointer's
// alignment: 44 AC 00 00 (hex) gives 44100. The top byte is widened to unsigned first, because
// shifting 128 or more by 24 does not fit a signed int.
uint32_t U32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
}  // namespace

bool IsAssetName(std::string_view s) {
    // Two dots are refused anywhere, so a name such as "a..b" fails as well.
    if (s.empty() || s.front() == '/' || s.find("..") != std::string_view::npos) return false;
    for (char c : s)
        if (c == '\\' || c == '\0') return false;
    return true;
}

bool OpenAssetFile(const std::filesystem::path& path, std::ifstream& in) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    return in.is_open();
}

std::filesystem::path AssetsDir() {
    return Dir();
}
void SetAssetsDir(std::filesystem::path dir) {
    Dir() = std::move(dir);
}

bool FindAssetsDir(std::string* error) {
    std::string tried;
    // Makes `dir` the data folder if it will do; otherwise adds a line with the reason to `tried`,
    // which becomes the error text if the search fails.
    auto usable = [&](const fs::path& dir, const std::string& label) {
        std::string why = UnusableReason(dir);
        if (why.empty()) {
            Dir() = dir;
            return true;
        }
        tried += "\n  " + label + ": " + why;
        return false;
    };
    if (fs::path bin = ExecutableDir(); !bin.empty()) {
        fs::path installed = (bin / BRASTION_DATA_FROM_BIN).lexically_normal();
        if (usable(installed, installed.string())) return true;
    }
    if (const char* env = std::getenv("BRASTION_ASSETS"); env && *env) {
        if (usable(env, "BRASTION_ASSETS=" + std::string(env))) return true;
        if (error)
            *error =
                "the game's data folder named by BRASTION_ASSETS cannot be used; tried:" + tried;
        return false;
    }
    tried += "\n  BRASTION_ASSETS: not set";
    if (usable(BRASTION_SOURCE_ASSETS, BRASTION_SOURCE_ASSETS)) return true;
    if (error)
        *error =
            "the game's data folder (scenes/, templates/, sprites/, audio/) is not found; "
            "tried:" +
            tried;
    return false;
}

namespace {
struct SeenSprites {
    std::vector<std::string> order;
    std::set<std::string> names;
};
SeenSprites& Seen() {
    static SeenSprites seen;
    return seen;
}
}  // namespace

void NoteSpriteName(const std::string& name) {
    // The set tells whether a name is new, and the vector keeps the order in which names first
    // came.
    if (!name.empty() && Seen().names.insert(name).second) Seen().order.push_back(name);
}
std::vector<std::string> SpriteNamesSeen() {
    return Seen().order;
}
std::filesystem::path SpriteFile(const std::string& name) {
    return AssetsDir() / "sprites" / (name + ".png");
}

std::shared_ptr<const AudioClip> DecodeWav(const std::vector<unsigned char>& data,
                                           const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
        if (error) *error = "clip '" + name + "': " + why;
        return nullptr;
    };
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) ||
        std::memcmp(data.data() + 8, "WAVE", 4))
        return fail("not a WAV file");
    int channels = 0, rate = 0, bits = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    // Each chunk is a four-byte tag, a four-byte size and the body; unknown tags are stepped over.
    // Format and data are judged only after the loop, so their order does not matter.
    for (size_t pos = 12; pos + 8 <= data.size();) {
        uint32_t size = U32(&data[pos + 4]);
        const unsigned char* body = &data[pos + 8];
        // A size that runs past the end is cut to the bytes present, so a truncated file still
        // plays what it has. At pos 36 in a file of 1044 bytes, a stated 2000 becomes 1000.
        if (pos + 8 + size > data.size()) size = static_cast<uint32_t>(data.size() - pos - 8);
        if (!std::memcmp(&data[pos], "fmt ", 4) && size >= 16) {
            if (U16(body) != 1) return fail("only PCM WAV files are supported");
            channels = U16(body + 2);
            rate = static_cast<int>(U32(body + 4));
            bits = U16(body + 14);
        } else if (!std::memcmp(&data[pos], "data", 4)) {
            pcm = body;
            pcmBytes = size;
        }
        // Bodies are padded to an even length: a body of 5 bytes moves the position by 8 + 5 + 1 =
        // 14.
        pos += 8 + size + (size & 1);
    }
    // This also keeps the divisions below from dividing by zero: with at least one channel and 8
    // or 16 bits a frame has at least one byte.
    if (!pcm || channels < 1 || rate <= 0 || (bits != 16 && bits != 8))
        return fail("missing format or data");
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    // Rounds down, so an incomplete last frame is dropped: 10 bytes of 16-bit stereo make 2
    // frames.
    size_t frames = pcmBytes / frameBytes;
    clip->samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        const unsigned char* f = pcm + i * frameBytes;
        int sum = 0;
        // 8-bit samples are unsigned with silence at 128, so they are centred and scaled to 16
        // bits: 255 becomes 127 * 256 = 32512. The channels add up in an int and are averaged, so
        // 1000 and 3000 give 2000.
        for (int c = 0; c < channels; ++c)
            sum += bits == 16 ? static_cast<int16_t>(U16(f + c * 2)) : (f[c] - 128) << 8;
        clip->samples[i] = static_cast<short>(sum / channels);
    }
    clip->length = static_cast<float>(frames) / static_cast<float>(rate);
    return clip;
}

std::shared_ptr<const AudioClip> LoadClip(const std::string& name, std::string* error) {
    static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!IsAssetName(name)) {
        if (error) *error = "clip '" + name + "': not a clip name";
        return nullptr;
    }
    std::ifstream in;
    if (!OpenAssetFile(AssetsDir() / "audio" / (name + ".wav"), in)) {
        if (error) *error = "clip '" + name + "': no file audio/" + name + ".wav";
        return nullptr;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), {});
    auto clip = DecodeWav(data, name, error);
    // Only successes are cached, so a clip that failed is looked for again at the next call.
    if (clip) cache[name] = clip;
    return clip;
}

}  // namespace eng
