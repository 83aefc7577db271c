// Makes the light on its object wander smoothly between two intensities, following Perlin noise
// over game time from a random point of its own, so that two lights do not move in step.
#pragma once

#include "engine/component.h"
#include "engine/render.h"

class Lightflicker : public eng::Component {
public:
    float minFlickerIntensity = 0.5f;
    float maxFlickerIntensity = 2.5f;

private:
    // The light on the same object, looked up every frame.
    eng::Ref<eng::Light> mylight;
    // This light's offset into the noise field, drawn on the first frame.
    float randomintensity = 0;

public:
    BRASTION_FIELDS(Lightflicker, minFlickerIntensity, maxFlickerIntensity, mylight,
                    randomintensity)
    void FirstFrame() override;
    void Frame() override;
};
