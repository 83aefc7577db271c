#include "platform/RewardedVideoScreen.h"

#include <cmath>
#include <string>

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "platform/AdNetworks.h"
#include "platform/ScreenWidgets.h"

namespace plat {

BRASTION_COMPONENT(RewardedVideoScreen)

namespace {

std::string CountdownText(float remaining) {
    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when the time is up; the clamp
    // keeps an overshoot from showing a negative number.
    return "Reward in " + std::to_string(static_cast<int>(std::ceil(std::max(0.0f, remaining))));
}

}  // namespace

RewardedVideoScreen* RewardedVideoScreen::Present(std::function<void(ShowResult)> done) {
    using screen::Caption;
    using screen::Widget;
    // The video fills the whole screen, whatever its shape; its skip button keeps to the corner.
    eng::GameObject* root = screen::FullScreen("RewardedVideo", {0.02f, 0.02f, 0.03f, 1});
    auto* screen = root->AddComponent<RewardedVideoScreen>();
    screen->done_ = std::move(done);
    screen->resumeScale_ = eng::Time::timeScale();
    eng::Time::SetTimeScale(0);

    eng::GameObject* clip = Widget("RewardedVideoClip", &root->transform, {0, 20}, {760, 360});
    clip->AddComponent<eng::Image>()->color = {0.18f, 0.22f, 0.16f, 1};
    Caption(*clip, "SPONSORED VIDEO\n\nWatch to the end for your reward", 30);
    eng::GameObject* count =
        Widget("RewardedVideoCountdown", &root->transform, {0, -230}, {400, 40});
    Caption(*count, CountdownText(kClipSeconds), 24);
    screen->countdown_ = count;

    eng::Ref<RewardedVideoScreen> self(screen);
    eng::GameObject* skip =
        screen::CaptionedButton("RewardedVideoSkip", &root->transform, {540, 310}, {160, 56},
                                {0.3f, 0.3f, 0.3f, 0.9f}, "SKIP", [self] {
                                    if (self) self->Skip();
                                });
    skip->GetComponent<eng::RectTransform>()->anchor = {1, 1};
    return screen;
}

void RewardedVideoScreen::Frame() {
    if (closed_) return;
    // The phone's back key closes a video as its skip button does.
    if (eng::Input::BackKeyDown()) {
        Skip();
        return;
    }
    // Play is stopped while the video shows: the clip runs on real time.
    remaining_ -= eng::Time::unscaledDeltaTime();
    if (eng::GameObject* c = countdown_.get())
        if (auto* t = c->GetComponent<eng::Text>()) t->text = CountdownText(remaining_);
    if (remaining_ <= 0) Close(true);
}

void RewardedVideoScreen::Close(bool finished) {
    if (closed_) return;
    // Set first, because the removal below leads to Destroyed, which calls this again and must not
    // report a second result.
    closed_ = true;
    eng::Time::SetTimeScale(resumeScale_);
    eng::Destroy(&gameObject());
    // Called last, with the scale restored: a callback that presents another screen then saves the
    // right time scale.
    if (auto done = std::move(done_)) done(finished ? ShowResult::Finished : ShowResult::Skipped);
}

void RewardedVideoScreen::Destroyed() {
    // Taken away before the end (a scene load): the viewer did not see it through.
    Close(false);
}

}  // namespace plat
