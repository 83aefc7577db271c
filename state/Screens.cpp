#include "state/Screens.h"

#include "engine/world.h"
#include "state/AudioManager.h"

void Screens::OpenWithClick(const char* path) {
    AudioManager::PlayNamed("buttonclick");
    eng::Instantiate(path);
}
