/*
 * Resolves clip names to loaded clips and plays them at a point, storing the loaded clip in the
 * caller's reference so that later plays skip the lookup.
 */
#include "platform/Sounds.h"

#include <set>
#include <string>

#include "engine/audio.h"
#include "engine/log.h"

namespace plat {

eng::ClipRef NamedClip(const std::string& name) {
    eng::ClipRef c{name, nullptr};
    if (name.empty()) return c;
    std::string error;
    c.clip = eng::LoadClip(name, &error);
    if (!c.clip) {
        // Kept between calls, because PlaySoundAt tries a missing name again on each play.
        static std::set<std::string> reported;
        if (reported.insert(name).second)
            eng::Log::Warning("no sound clip '" + name + "': " + error);
    }
    return c;
}

void PlaySoundAt(eng::ClipRef& clip, eng::Vec3 position, float volume) {
    if (clip.empty()) return;
    if (!clip.clip) clip = NamedClip(clip.name);
    if (clip.clip) eng::AudioSource::PlayClipAtPoint(clip, position, volume);
}

}  // namespace plat
