// The second ad network's full-screen video, as the window shows it: a placeholder clip that
// counts down in real time, with a skip button. Play stops while it shows. Closing at the end
// reports the video finished; the skip button, or the screen going away early, reports it
// skipped.
#pragma once

#include <functional>

#include "engine/component.h"

namespace plat {

enum class ShowResult;

class RewardedVideoScreen : public eng::Component {
public:
    // Seconds of real time the clip lasts.
    static constexpr float kClipSeconds = 5;

    // Opens the screen; `done` receives the result once.
    static RewardedVideoScreen* Present(std::function<void(ShowResult)> done);

    void Frame() override;
    void Destroyed() override;
    void Skip() { Close(false); }
    float remaining() const { return remaining_; }

private:
    void Close(bool finished);

    std::function<void(ShowResult)> done_;
    float remaining_ = kClipSeconds;
    float resumeScale_ = 1;
    bool closed_ = false;
    eng::Ref<eng::GameObject> countdown_;
};

}  // namespace plat
