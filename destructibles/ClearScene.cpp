/*
 * Finds its objects by tag at the moment of the call, so untagged ones stay.
 */
#include "destructibles/ClearScene.h"

#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(ClearScene)

void ClearScene::RemoveOldObjects() {
    for (eng::GameObject* o : eng::FindAllWithTag("box"))
        eng::Destroy(o);
    for (eng::GameObject* o : eng::FindAllWithTag("shrapnel"))
        eng::Destroy(o);
}
