// The shooter framework's screen fade: fades the Image on its object in to a colour over a given
// time, holds it, then fades it back out (when `fadeOutSeconds` is above 0). Used for the heal
// flash, the hit-side edge markers and the death fade.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace plat {

class ScreenFade : public eng::Component {
public:
    float holdSeconds = 0.2f;     // at full colour after the fade-in
    float fadeOutSeconds = 0.5f;  // back to transparent; 0 keeps the colour
    bool realTime = false;        // fades in real time, also while play is stopped

    BRASTION_FIELDS(ScreenFade, holdSeconds, fadeOutSeconds, realTime)
    BRASTION_HANDLERS(ScreenFade, FadeOut)
    void Frame() override;

    // Starts from transparent `color` and reaches `color` after `seconds`. Activates the object.
    void FadeIn(eng::Color color, float seconds);
    // Fades the current colour out over `seconds`.
    void FadeOut(float seconds);
    bool fading() const { return phase_ != Phase::Idle; }

private:
    enum class Phase { Idle, In, Hold, Out };
    void Apply(float alpha);
    Phase phase_ = Phase::Idle;
    eng::Color color_;
    float length_ = 0, elapsed_ = 0, startAlpha_ = 0;
};

}  // namespace plat
