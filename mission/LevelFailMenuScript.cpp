/*
 * Opens the store on request by instantiating its menu template; restart and menu handling come
 * from EndScreen.
 */
#include "mission/LevelFailMenuScript.h"

#include "engine/registry.h"
#include "engine/world.h"
#include "state/Names.h"

BRASTION_COMPONENT(LevelFailMenuScript)

void LevelFailMenuScript::ShowStore() {
    eng::Instantiate(names::templates::kStoreMenu);
}
