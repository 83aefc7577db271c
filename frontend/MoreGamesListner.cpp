/*
 * Both title buttons play the click sound and pass their package identifier to StoreListing::Open,
 * which checks it first; closing destroys the game object carrying this component, without a
 * sound.
 */
#include "frontend/MoreGamesListner.h"

#include <string>

#include "engine/registry.h"
#include "engine/world.h"
#include "frontend/StoreListing.h"
#include "state/AudioManager.h"

BRASTION_COMPONENT(MoreGamesListner)

void MoreGamesListner::CloseMoreGames() {
    eng::Destroy(&gameObject());
}

void MoreGamesListner::MoreGameOne() {
    AudioManager::PlayNamed("buttonclick");
    StoreListing::Open(std::string(StoreListing::kMoreGameOne));
}

void MoreGamesListner::MoreGameTwo() {
    AudioManager::PlayNamed("buttonclick");
    StoreListing::Open(std::string(StoreListing::kMoreGameTwo));
}
