/*
 * Keeps a list of voices, each with its own read position, and sums them into 16-bit mono output.
 * Update replaces the list from the game's snapshot but carries positions over from the old one,
 * while Render advances those positions as it reads. Both hold the mutex throughout their work on
 * the list, so a block is rendered from one complete snapshot.
 */
#include "engine/desktop/mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"

namespace eng::desktop {

// At least 1, because Render divides by the rate.
Mixer::Mixer(int deviceRate) : rate_(std::max(deviceRate, 1)) {
}

void Mixer::Update(const std::vector<VoiceState>& playing) {
    std::vector<Voice> next;
    next.reserve(playing.size());
    std::lock_guard lock(mutex_);
    for (const VoiceState& s : playing) {
        // Render indexes the samples and takes a remainder by their count, so an empty clip must
        // not get into the list.
        if (!s.clip || s.clip->samples.empty() || s.clip->sampleRate <= 0) continue;
        Voice v;
        v.state = s;
        double wanted = s.time * s.clip->sampleRate;
        v.position = wanted;
        // Source and clip must both match: a source that changed its clip starts a new voice at
        // the game's time.
        auto old = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& o) {
            return o.state.source == s.source && o.state.clip == s.clip;
        });
        if (old != voices_.end()) {
            double len = static_cast<double>(s.clip->samples.size());
            double drift = std::fabs(old->position - wanted);
            // Around a loop's seam the short way counts: with 48000 samples, a voice at 47900 and
            // a wanted 100 are 200 apart, not 47800.
            if (s.loop && len > 0) drift = std::min(drift, std::fabs(len - drift));
            // The game's clock going back is a restart (a shot fired again), however soon.
            bool restarted = !s.loop && s.time < old->state.time - 1e-4;
            if (!restarted && drift <= kResyncSeconds * s.clip->sampleRate) {
                v.position = old->position;
                // Carried over so that a one-shot that ran out stays silent while the game still
                // lists it.
                v.finished = old->finished;
            }
        }
        next.push_back(std::move(v));
    }
    voices_ = std::move(next);
}

void Mixer::Render(int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    scratch_.assign(static_cast<size_t>(std::max(frames, 0)), 0.0f);
    for (Voice& v : voices_) {
        const AudioClip& clip = *v.state.clip;
        const auto& samples = clip.samples;
        const double len = static_cast<double>(samples.size());
        // Clip samples per output sample: a 22050 Hz clip on a 44100 Hz device at pitch 1 moves by
        // 0.5. The floor on pitch keeps the position moving forward.
        const double step =
            std::max(v.state.pitch, 0.01f) * clip.sampleRate / static_cast<double>(rate_);
        const float gain = std::clamp(v.state.volume, 0.0f, 1.0f) / 32768.0f;
        for (int i = 0; i < frames && !v.finished; ++i) {
            if (v.position >= len) {
                if (!v.state.loop) {
                    v.finished = true;
                    break;
                }
                v.position = std::fmod(v.position, len);
            }
            // Linear interpolation between neighbouring samples.
            size_t a = static_cast<size_t>(v.position);
            // The last sample blends into the first when looping, and into itself otherwise.
            size_t b = a + 1 < samples.size() ? a + 1 : (v.state.loop ? 0 : a);
            float t = static_cast<float>(v.position - static_cast<double>(a));
            float s = samples[a] * (1 - t) + samples[b] * t;
            scratch_[static_cast<size_t>(i)] += s * gain;
            v.position += step;
        }
    }
    for (int i = 0; i < frames; ++i) {
        // Voices add up, so the sum can pass full scale; without the clamp the cast to 16 bits
        // could wrap.
        float s = std::clamp(scratch_[static_cast<size_t>(i)], -1.0f, 1.0f);
        out[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
    }
}

std::vector<VoiceState> PlayingVoices() {
    std::vector<VoiceState> out;
    for (AudioSource* s : AudioSource::Playing()) {
        if (!s->clip.clip) continue;
        out.push_back({s, s->clip.clip, s->AudibleVolume(), s->pitch, s->loop, s->time()});
    }
    return out;
}

}  // namespace eng::desktop
