/*
 * Connects the mixer to an SDL audio device: Open brings up the subsystem, the mixer and the
 * device in that order, then SDL calls Pull on its own thread while Update feeds the mixer from
 * the main thread. Close undoes whatever part of Open was done.
 */
#include "engine/desktop/audio_output.h"

#include <cstring>

namespace eng::desktop {

namespace {
constexpr int kRate = 44100;
}

bool AudioOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    mixer_ = std::make_unique<Mixer>(kRate);
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // 1024 frames at 44100 Hz make about 23 ms a pull, 4096 bytes.
    want.samples = 1024;
    want.callback = &AudioOutput::Pull;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the device needs.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = SDL_GetError();
        Close();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Close() {
    // The device closes first: SDL lets a running callback end, so Pull cannot lose the mixer
    // halfway.
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    mixer_.reset();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void AudioOutput::Update() {
    if (mixer_ && device_) mixer_->Update(PlayingVoices());
}

void AudioOutput::Pull(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    if (!out->mixer_) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    out->mixer_->Render(reinterpret_cast<int16_t*>(stream), bytes / 4);  // 2 channels, 16 bits
}

void AudioOutput::SetPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace eng::desktop
