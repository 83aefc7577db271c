/*
 * Keeps a list of voices and renders them to 16-bit stereo. PlayingVoices takes a snapshot of the
 * sources, Update builds the new voices_ from such a list while carrying over the read positions
 * of voices that go on, and Render moves those positions forward as it adds the voices into
 * scratch_, then limits the sum. Update and Render both hold mutex_ while they touch voices_, so
 * neither sees it half changed.
 */
#include "engine/desktop/mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"

namespace eng::desktop {

Mixer::Mixer(int deviceRate) : rate_(std::max(deviceRate, 1)) {
}

void Mixer::Update(const std::vector<VoiceState>& playing) {
    std::vector<Voice> next;
    next.reserve(playing.size());
    std::lock_guard lock(mutex_);
    for (const VoiceState& s : playing) {
        // Render indexes the samples and wraps by their count, so a clip without samples must not
        // get into the list.
        if (!s.clip || s.clip->samples.empty() || s.clip->sampleRate <= 0) continue;
        Voice v;
        v.state = s;
        double wanted = s.time * s.clip->sampleRate;
        v.position = wanted;
        auto old = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& o) {
            return o.state.source == s.source && o.state.clip == s.clip;
        });
        if (old != voices_.end()) {
            double len = static_cast<double>(s.clip->samples.size());
            double drift = std::fabs(old->position - wanted);
            // A loop's positions lie on a circle: in a clip of 1000 samples, 990 and 10 are 980
            // apart by subtraction but only 20 across the seam.
            if (s.loop && len > 0) drift = std::min(drift, std::fabs(len - drift));
            // The game's clock going back is a restart (a shot fired again), however soon.
            bool restarted = !s.loop && s.time < old->state.time - 1e-4;
            if (!restarted && drift <= kResyncSeconds * s.clip->sampleRate) {
                v.position = old->position;
                // Carried over as well, or a one-shot that has run out could sound its tail again
                // while the game's clock still trails it.
                v.finished = old->finished;
            }
        }
        next.push_back(std::move(v));
    }
    voices_ = std::move(next);
}

void Mixer::PanGains(float pan, float& left, float& right) {
    // Equal power across the middle, scaled so that the middle keeps the voice's full level.
    const float theta = (std::clamp(pan, -1.0f, 1.0f) + 1) * 0.785398163f;  // 0 to pi / 2
    // At pan 0.5 theta is about 1.18, so left is about 0.54, while right would be 1.31 and is held
    // at 1.
    left = std::min(1.0f, 1.41421356f * std::cos(theta));
    right = std::min(1.0f, 1.41421356f * std::sin(theta));
}

void Mixer::Render(int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    const size_t n = static_cast<size_t>(std::max(frames, 0));
    scratch_.assign(2 * n, 0.0f);
    for (Voice& v : voices_) {
        const AudioClip& clip = *v.state.clip;
        const auto& samples = clip.samples;
        const double len = static_cast<double>(samples.size());
        // Clip samples per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz device moves by
        // 0.5. The pitch floor keeps the position moving forward.
        const double step =
            std::max(v.state.pitch, 0.01f) * clip.sampleRate / static_cast<double>(rate_);
        const float gain = std::clamp(v.state.volume, 0.0f, 1.0f) / 32768.0f;
        float left = 1, right = 1;
        PanGains(v.state.pan, left, right);
        for (size_t i = 0; i < n && !v.finished; ++i) {
            if (v.position >= len) {
                if (!v.state.loop) {
                    v.finished = true;
                    break;
                }
                v.position = std::fmod(v.position, len);
            }
            // Linear interpolation between neighbouring samples.
            size_t a = static_cast<size_t>(v.position);
            size_t b = a + 1 < samples.size() ? a + 1 : (v.state.loop ? 0 : a);
            float t = static_cast<float>(v.position - static_cast<double>(a));
            float s = (samples[a] * (1 - t) + samples[b] * t) * gain;
            scratch_[2 * i] += s * left;
            scratch_[2 * i + 1] += s * right;
            v.position += step;
        }
    }
    // The limiter: a peak above the ceiling lowers the gain at once, for that very sample, and
    // the gain then returns to 1 over the release time.
    const float release =
        1.0f - static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * static_cast<double>(rate_))));
    for (size_t i = 0; i < n; ++i) {
        const float peak = std::max(std::fabs(scratch_[2 * i]), std::fabs(scratch_[2 * i + 1]));
        // Recovery comes before the check, so it cannot lift a sample past the ceiling after its
        // test: a peak of 2 gets a gain of 0.445 and leaves at 0.89.
        limiterGain_ += (1.0f - limiterGain_) * release;
        if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
        for (size_t c = 0; c < 2; ++c) {
            const float s = std::clamp(scratch_[2 * i + c] * limiterGain_, -1.0f, 1.0f);
            out[2 * i + c] = static_cast<int16_t>(std::lround(s * 32767.0f));
        }
    }
}

std::vector<VoiceState> PlayingVoices() {
    std::vector<VoiceState> out;
    for (AudioSource* s : AudioSource::Playing()) {
        if (!s->clip.clip) continue;
        out.push_back(
            {s, s->clip.clip, s->AudibleVolume(), s->pitch, s->loop, s->time(), s->StereoPan()});
    }
    return out;
}

}  // namespace eng::desktop
