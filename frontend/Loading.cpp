#include "frontend/Loading.h"

#include "engine/registry.h"
#include "engine/world.h"
#include "state/Constants.h"

BRASTION_COMPONENT(Loading)

void Loading::FirstFrame() {
    // An index outside the scene list is refused (and logged) by the world; the screen stays.
    eng::World::Get().RequestLoadScene(Constants::sceneToLoad);
}
