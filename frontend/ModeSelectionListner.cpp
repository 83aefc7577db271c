/*
 * Swaps the panel tagged "ModeSelection" for the main menu, setting the scene index to 0.
 */
#include "frontend/ModeSelectionListner.h"

#include "engine/registry.h"
#include "engine/world.h"
#include "state/Constants.h"

BRASTION_COMPONENT(ModeSelectionListner)

void ModeSelectionListner::Back() {
    eng::Destroy(eng::FindWithTag("ModeSelection"));
    Constants::sceneToLoad = 0;
    eng::Instantiate("Menu/MainMenu");
}
