// Names of things under assets/: templates, sprites and sound clips.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The game's data folder (scenes/, templates/, sprites/, audio/), the first that holds a readable
// scenes/index.json of: the installed data beside the executable (<bin>/../share/brastion), then
// $BRASTION_ASSETS, then the source tree the program was built from (for a build folder).
// Before FindAssetsDir succeeds, or after it fails, it reads $BRASTION_ASSETS or the source tree.
std::filesystem::path AssetsDir();
void SetAssetsDir(std::filesystem::path dir);

// Looks for the data folder in that order and makes it AssetsDir(). When none will do, false
// with every path tried and why it was passed over in `error`. A $BRASTION_ASSETS that is set
// but unusable is an error rather than passed over, since someone asked for that folder.
bool FindAssetsDir(std::string* error = nullptr);

// A name that stays inside assets/: not empty, relative, without "..", backslashes or NULs.
bool IsAssetName(std::string_view name);
// Opens `path` for reading in binary when it is a regular file (not a folder or a device);
// false otherwise.
bool OpenAssetFile(const std::filesystem::path& path, std::ifstream& in);

// A resource template by path ("Menus/LevelClearMenu" is
// assets/templates/Menus/LevelClearMenu.json).
struct TemplateRef {
    std::string path;
    bool empty() const { return path.empty(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

// A picture by name (assets/sprites/<name>.png when the window draws it).
struct Sprite {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

// Every sprite name that a scene or template file built since the process started has named, in
// first-seen order: the asset check makes sure each has a picture.
void NoteSpriteName(const std::string& name);
std::vector<std::string> SpriteNamesSeen();
// assets/sprites/<name>.png.
std::filesystem::path SpriteFile(const std::string& name);

// A decoded sound: mono 16-bit samples with a real duration.
struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<short> samples;
    float length = 0;  // seconds
};

// A sound clip by name (assets/audio/<name>.wav), loaded once and shared.
struct ClipRef {
    std::string name;
    std::shared_ptr<const AudioClip> clip;
    bool empty() const { return name.empty(); }
    float length() const { return clip ? clip->length : 0; }
    friend bool operator==(const ClipRef& a, const ClipRef& b) { return a.name == b.name; }
};

// Loads assets/audio/<name>.wav; nullptr with a reason when it cannot be read.
std::shared_ptr<const AudioClip> LoadClip(const std::string& name, std::string* error = nullptr);
// A clip from the bytes of a WAV file (PCM, 8 or 16 bits, any channels, mixed down to one).
std::shared_ptr<const AudioClip> DecodeWav(const std::vector<unsigned char>& data,
                                           const std::string& name, std::string* error = nullptr);

// How many objects of a template's hierarchy (nested templates included) carry each of `tags` and
// would be active once built, in the order of `tags`: what a search by tag would find after
// instantiating it, read from the files without building anything. Empty, with the reason in
// `error`, when a file cannot be read.
std::vector<int> CountActiveTags(std::string_view templatePath,
                                 const std::vector<std::string>& tags,
                                 std::string* error = nullptr);

}  // namespace eng
