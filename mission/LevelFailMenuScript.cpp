#include "mission/LevelFailMenuScript.h"

#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(LevelFailMenuScript)

void LevelFailMenuScript::ShowStore() {
    eng::Instantiate("Menus/StoreMenu");
}
