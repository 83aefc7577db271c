/*
 * Runs a fade as a small state machine over the alpha of the Image on the same object. FadeIn and
 * FadeOut set the phase and reset the clock; Frame advances the clock and moves from In through
 * Hold to Out and Idle, writing each alpha through Apply.
 */
#include "platform/ScreenFade.h"

#include <algorithm>

#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui.h"

namespace plat {

BRASTION_COMPONENT(ScreenFade)

void ScreenFade::FadeIn(eng::Color color, float seconds) {
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    color_ = color;
    elapsed_ = 0;
    length_ = seconds;
    // A length of zero or less is settled here, because Frame divides by length_ in the In phase.
    if (seconds <= 0) {
        Apply(color.a);
        phase_ = fadeOutSeconds > 0 ? Phase::Hold : Phase::Idle;
        return;
    }
    phase_ = Phase::In;
    Apply(0);
}

void ScreenFade::FadeOut(float seconds) {
    auto* image = gameObject().GetComponent<eng::Image>();
    // Starts from what the image shows now, so a fade-in cut short at half alpha fades out from
    // that half without a jump.
    if (image) color_ = image->color;
    startAlpha_ = color_.a;
    elapsed_ = 0;
    length_ = seconds;
    phase_ = Phase::Out;
    if (seconds <= 0) {
        Apply(0);
        phase_ = Phase::Idle;
    }
}

void ScreenFade::Frame() {
    if (phase_ == Phase::Idle) return;
    elapsed_ += realTime ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
    switch (phase_) {
        case Phase::In:
            Apply(color_.a * std::min(1.0f, elapsed_ / length_));
            if (elapsed_ >= length_) {
                elapsed_ = 0;
                phase_ = fadeOutSeconds > 0 ? Phase::Hold : Phase::Idle;
            }
            break;
        case Phase::Hold:
            if (elapsed_ >= holdSeconds) {
                elapsed_ = 0;
                length_ = fadeOutSeconds;
                startAlpha_ = color_.a;
                phase_ = Phase::Out;
            }
            break;
        case Phase::Out:
            Apply(startAlpha_ * (1 - std::min(1.0f, elapsed_ / length_)));
            if (elapsed_ >= length_) phase_ = Phase::Idle;
            break;
        case Phase::Idle:
            break;
    }
}

void ScreenFade::Apply(float alpha) {
    auto* image = gameObject().GetComponent<eng::Image>();
    if (!image) return;
    image->color = {color_.r, color_.g, color_.b, alpha};
}

}  // namespace plat
