/*
 * Gives each named sound an audio source and routes play, stop and volume requests to it by name.
 * Created must run first: until then the entries have no source and requests on them are skipped.
 * Instance names the live registry, which PlayNamed uses. The slider component writes its value to
 * one sound every frame, so it soon overrides a master volume set on that sound.
 */
#include "state/AudioManager.h"

#include "engine/console.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(AudioManager)
BRASTION_COMPONENT(BgMusicValueChange)
BRASTION_COMPONENT(volumeValueChange)

namespace {
// `print volume NAME`: the volume of that named sound's source.
[[maybe_unused]] const bool kPrintVolume = [] {
    eng::Console::RegisterPrint(
        "volume",
        [](eng::Console::Context& ctx, const std::vector<std::string>& args, std::string& error) {
            if (args.size() != 1) {
                error = "usage: print volume NAME";
                return false;
            }
            std::string name = args[0];
            // Strips the quotes a name may be typed in: "back" has 6 characters with them, and
            // substr(1, 4) leaves the 4 between.
            if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
            AudioManager* m = AudioManager::Instance.get();
            if (!m) {
                ctx.Note("print", "no sound registry");
                return true;
            }
            for (auto& s : m->sounds)
                if (s.name == name) {
                    if (!s.source) {
                        ctx.Note("print", "sound '" + name + "' has no source");
                        return true;
                    }
                    ctx.Print("volume " + name + " = " + eng::FormatNumber(s.source->volume));
                    return true;
                }
            ctx.Note("print", "no sound named '" + name + "'");
            return true;
        });
    return true;
}();
}  // namespace

// An object created while another registry holds Instance is destroyed, so the first registry
// stays the live one.
void AudioManager::Created() {
    eng::World& w = eng::World::Get();
    if (Instance && Instance.get() != this)
        w.Destroy(&gameObject());
    else
        Instance = this;
    w.SurviveSceneLoads(&gameObject());
    for (auto& s : sounds) {
        auto* src = gameObject().AddComponent<eng::AudioSource>();
        src->clip = s.clip;
        src->volume = s.volume;
        src->loop = s.loop;
        s.source = src;
    }
}

Sound* AudioManager::Find(const std::string& name) {
    for (auto& s : sounds)
        if (s.name == name) return &s;
    eng::Log::Warning("no sound named '" + name + "'");
    return nullptr;
}

// Stopping first makes a sound that is already running start again from the top. The trace line is
// written only when there was a source to play.
void AudioManager::Play(const std::string& name) {
    Sound* s = Find(name);
    if (!s || !s->source) return;
    s->source->Stop();
    s->source->Play();
    eng::Trace::Emit("sound: " + name);
}

void AudioManager::Stop(const std::string& name) {
    Sound* s = Find(name);
    if (s && s->source) s->source->Stop();
}

// Sets the volume rather than scaling it: after a call with 0.5 the sources of a sound listed at
// 0.3 and one listed at 1 both stand at 0.5.
void AudioManager::SetMasterVolume(float vol) {
    eng::Log::Error("Volume   " + eng::FormatNumber(vol));
    masterVolume_ = vol;
    for (auto& s : sounds)
        if (s.source) s.source->volume = vol;
}

void AudioManager::SetBgMusicVolume(const std::string& name, float vol) {
    Sound* s = Find(name);
    if (s && s->source) s->source->volume = vol;
}

void AudioManager::PlayNamed(const std::string& name) {
    if (AudioManager* m = Instance.get())
        m->Play(name);
    else
        eng::Log::Warning("no sound registry to play '" + name + "'");
}

// Takes the slider from its own object, replacing one set in the field; without a slider Apply
// does nothing.
void BgMusicValueChange::FirstFrame() {
    slider = gameObject().GetComponent<eng::Slider>();
    Apply();
}

void BgMusicValueChange::Frame() {
    Apply();
}

void BgMusicValueChange::Apply() {
    if (!slider) return;
    volumeValueChange = slider->value;
    // The music slider looks the registry up in the running scenes rather than via Instance.
    if (auto* m = eng::World::Get().FindObjectOfType<AudioManager>())
        m->SetBgMusicVolume(musicName, volumeValueChange);
}
