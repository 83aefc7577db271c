/*
 * Calls the service lookup purely for its side effect of creation.
 */
#include "hud/kv_InitializeAds.h"

#include "engine/registry.h"
#include "hud/kv_AdsController.h"

BRASTION_COMPONENT(kv_InitializeAds)

void kv_InitializeAds::Created() {
    kv_AdsController::Instance();
}
