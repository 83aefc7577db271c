/*
 * Each frame samples noise at a fixed offset and the current time, then blends the two intensities
 * by it.
 */
#include "destructibles/Lightflicker.h"

#include "engine/math.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/time.h"

BRASTION_COMPONENT(Lightflicker)

void Lightflicker::FirstFrame() {
    randomintensity = eng::Random::Range(0.0f, 6.0f);
}

void Lightflicker::Frame() {
    // Looked up anew, so a light added or replaced later is picked up.
    mylight = gameObject().GetComponent<eng::Light>();
    eng::Light* light = mylight.get();
    if (!light) return;
    const float noise =
        eng::Mathf::PerlinNoise(randomintensity, static_cast<float>(eng::Time::time()));
    light->intensity = eng::Lerp(minFlickerIntensity, maxFlickerIntensity, noise);
}
