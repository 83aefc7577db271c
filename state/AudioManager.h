// The process-wide registry of named sounds ("buttonclick", "back", the "mainmenu" music ...).
// It lives on one object of the first scene that holds it and survives every later load; each
// named sound gets an audio source of its own.
#pragma once

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ui.h"

// One named sound of the registry.
struct Sound {
    std::string name;
    eng::ClipRef clip;
    float volume = 1;
    bool loop = false;
    eng::Ref<eng::AudioSource> source;  // made when the registry starts

    BRASTION_FIELDS(Sound, name, clip, volume, loop)
};

class AudioManager : public eng::Component {
public:
    static inline eng::Ref<AudioManager> Instance;
    std::vector<Sound> sounds;

    BRASTION_FIELDS(AudioManager, sounds)
    BRASTION_HANDLERS(AudioManager, Play, Stop, SetMasterVolume)
    void Created() override;

    // Starts the named sound from its beginning; prints "sound: <name>".
    void Play(const std::string& name);
    void Stop(const std::string& name);
    // Every sound's volume, the music included.
    void SetMasterVolume(float vol);
    // The volume last set for every sound (1 until one is set), for the settings' slider.
    float masterVolume() const { return masterVolume_; }
    // The volume of one named sound.
    void SetBgMusicVolume(const std::string& name, float vol);

    // The first entry with this name, or nullptr (logged) when there is none.
    Sound* Find(const std::string& name);

    // Plays through the live registry; a missing registry logs a line and changes nothing.
    static void PlayNamed(const std::string& name);

private:
    float masterVolume_ = 1;
};

// Drives the volume of one named sound from the slider on the same object.
class BgMusicValueChange : public eng::Component {
public:
    eng::Ref<eng::Slider> slider;
    float volumeValueChange = 0;
    std::string musicName;

    BRASTION_FIELDS(BgMusicValueChange, slider, volumeValueChange, musicName)
    void FirstFrame() override;
    void Frame() override;

private:
    void Apply();
};

// An empty component kept for the scenes that carry it.
class volumeValueChange : public eng::Component {};
