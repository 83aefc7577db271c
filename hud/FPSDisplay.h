// A diagnostic line in the top-left corner: the smoothed frame time and frame rate.
#pragma once

#include <string>

#include "engine/component.h"

class FPSDisplay : public eng::Component {
public:
    void Frame() override;
    void DrawGui(eng::Gui& gui) override;

    // "16.7 ms (60 fps)" for a smoothed frame time in seconds.
    static std::string Format(float deltaTime);
    float smoothedFrameTime() const { return deltaTime; }

    // The smoothed frame time in seconds: the console's `print field FPSDisplay.deltaTime`.
    BRASTION_FIELDS(FPSDisplay, deltaTime)

private:
    float deltaTime = 0;
};
