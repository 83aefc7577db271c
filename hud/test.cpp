/*
 * Looks the service up on each press; without one, nothing happens.
 */
#include "hud/test.h"

#include "engine/registry.h"
#include "hud/kv_AdsController.h"

BRASTION_COMPONENT(test)

void test::PlayAd() {
    if (kv_AdsController* ads = kv_AdsController::Instance()) ads->ShowInterstitialQuiet();
}
