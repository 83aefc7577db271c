/*
 * Opens the menu scene with normal time speed, since other code may have changed the time scale,
 * and no scene pending.
 */
#include "frontend/StartGame.h"

#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"
#include "state/AudioManager.h"
#include "state/Constants.h"

BRASTION_COMPONENT(StartGame)

void StartGame::FirstFrame() {
    Constants::sceneToLoad = 0;
    AudioManager::PlayNamed("mainmenu");
    eng::Time::SetTimeScale(1);
    eng::Instantiate(Constants::firstTime ? "Menus/ModeSelectionMenu" : "Menus/MainMenu");
}
