/*
 * Accepting destroys the game object that carries this component.
 */
#include "frontend/PrivacyPoilicyListiner.h"

#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(PrivacyPoilicyListiner)

void PrivacyPoilicyListiner::Accept() {
    eng::Destroy(&gameObject());
}
