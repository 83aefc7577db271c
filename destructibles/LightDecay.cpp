#include "destructibles/LightDecay.h"

#include "engine/registry.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"

BRASTION_COMPONENT(LightDecay)

void LightDecay::Frame() {
    eng::Light* light = gameObject().GetComponent<eng::Light>();
    if (!light) return;
    if (light->intensity > kOut) {
        // A fade without a time constant is instant rather than a division by zero.
        lightDecay = lightTime > 0 ? light->intensity * (eng::Time::deltaTime() / lightTime)
                                   : light->intensity;
        light->intensity -= lightDecay;
    }
    if (light->intensity < kOut) eng::Destroy(&gameObject());
}
