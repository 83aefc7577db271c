// Mixes the playing sound sources into the audio device's stereo buffer. The main thread hands
// over what plays each frame; the device's thread renders from that under a lock, keeping each
// voice's own read position between frames so that sound does not stutter at the frame rate.
// Each voice is placed between the two channels by its pan; a limiter on the sum holds every
// sample under kCeiling, so that shots and explosions together never clip.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/assets.h"

namespace eng::desktop {

// One playing source as the main thread sees it this frame.
struct VoiceState {
    const void* source = nullptr;  // identity only, never read from the device's thread
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    double time = 0;  // seconds into the clip
    float pan = 0;    // -1 left, 0 middle, 1 right
};

class Mixer {
public:
    explicit Mixer(int deviceRate);

    // Main thread: the sources that play now. A source that is not listed stops; a listed one
    // keeps its read position unless the game moved it (a restart, a seek).
    void Update(const std::vector<VoiceState>& playing);
    // Device thread: `frames` stereo frames, left and right interleaved (2 x frames samples).
    void Render(int16_t* out, int frames);
    int deviceRate() const { return rate_; }

    // Beyond this difference between the game's clock and the voice's position, the voice
    // jumps to the game's position.
    static constexpr double kResyncSeconds = 0.12;
    // The limiter's ceiling (about -1 dBFS) and how fast its gain comes back after a peak.
    static constexpr float kCeiling = 0.89f;
    static constexpr double kReleaseSeconds = 0.25;
    // The left and right gains of a pan: 1 and 1 in the middle, the far side fading out.
    static void PanGains(float pan, float& left, float& right);

private:
    struct Voice {
        VoiceState state;
        double position = 0;  // in clip samples
        bool finished = false;
    };
    std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<float> scratch_;  // interleaved left, right
    int rate_;
    float limiterGain_ = 1;
};

// Snapshot of every source that plays now (main thread).
std::vector<VoiceState> PlayingVoices();

}  // namespace eng::desktop
