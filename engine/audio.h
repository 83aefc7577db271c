// Sound sources. Clips have real lengths, so "until the sound has finished" holds headless too;
// the window mixes the playing sources through its audio device.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/component.h"

namespace eng {

class AudioSource : public Component {
public:
    ClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    // A sound of the world rather than of the interface: heard fainter with the distance from
    // the listener (the main camera), full within `minDistance`, silent beyond `maxDistance`.
    bool spatial = false;
    float minDistance = 2;
    float maxDistance = 60;
    BRASTION_FIELDS(AudioSource, clip, volume, pitch, loop, playOnAwake, spatial, minDistance,
                    maxDistance)
    void Enabled() override;
    void Disabled() override;
    void Destroyed() override;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Playing until the clip's length (over the pitch) has passed in real time, unless looping.
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;

    // Plays `clip` once over whatever this source plays, at its volume times `volumeScale`;
    // neither its clip nor isPlaying() change.
    void PlayOneShot(const ClipRef& clip, float volumeScale = 1);

    // The volume as heard at the listener: `volume`, attenuated by distance for a spatial source.
    float AudibleVolume() const;
    // Where a spatial source is heard from, -1 (left) to 1 (right), as the listener (the main
    // camera) faces: the sine of its bearing, fading to the middle within `minDistance`, where a
    // sound is all around. An interface sound, or one without a listener, is in the middle.
    float StereoPan() const;
    // The attenuation of a spatial source at `distance` from the listener, 0 to 1.
    static float Attenuation(float distance, float minDistance, float maxDistance);

    // Plays a clip once at a point, from a temporary spatial source that goes when the clip
    // ends; prints "sound: <clip name>".
    static void PlayClipAtPoint(const ClipRef& clip, Vec3 position, float volume = 1);

    // Every source that is playing now (the window's mixer).
    static std::vector<AudioSource*> Playing();

private:
    bool playing_ = false;
    bool paused_ = false;
    double startedAt_ = 0;  // real time at which the clip's start would have played
    double pausedAt_ = 0;
};

}  // namespace eng
