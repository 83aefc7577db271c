// Mixes the playing sound sources into the audio device's buffer. The main thread hands over what
// plays each frame; the device's thread renders from that under a lock, keeping each voice's own
// read position between frames so that sound does not stutter at the frame rate.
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
};

class Mixer {
public:
    explicit Mixer(int deviceRate);

    // Main thread: the sources that play now. A source that is not listed stops; a listed one
    // keeps its read position unless the game moved it (a restart, a seek).
    void Update(const std::vector<VoiceState>& playing);
    // Device thread: `frames` mono samples.
    void Render(int16_t* out, int frames);
    int deviceRate() const { return rate_; }

    // Beyond this difference between the game's clock and the voice's position, the voice
    // jumps to the game's position.
    static constexpr double kResyncSeconds = 0.12;

private:
    struct Voice {
        VoiceState state;
        double position = 0;  // in clip samples
        bool finished = false;
    };
    std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<float> scratch_;
    int rate_;
};

// Snapshot of every source that plays now (main thread).
std::vector<VoiceState> PlayingVoices();

}  // namespace eng::desktop
