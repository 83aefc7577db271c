// The audio device: SDL pulls mixed samples from the mixer on its own thread.
#pragma once

#include <SDL.h>
#include <memory>
#include <string>

#include "engine/desktop/mixer.h"

namespace eng::desktop {

class AudioOutput {
public:
    ~AudioOutput() { Close(); }
    // False, with the reason, when there is no audio device; the game then plays silently.
    bool Open(std::string& error);
    void Close();
    // Main thread, once a frame: what plays now.
    void Update();
    // The app in the background: the device falls silent, and sounds on again when it is back.
    void SetPaused(bool paused);

private:
    static void Pull(void* self, Uint8* stream, int bytes);
    std::unique_ptr<Mixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
};

}  // namespace eng::desktop
