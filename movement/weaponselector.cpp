/*
 * Switches the weapon root off and on to follow `hideweapons`, remembering in hidden_ whether this
 * component did it.
 */
#include "movement/weaponselector.h"

#include "engine/registry.h"
#include "platform/PlayerBody.h"

BRASTION_COMPONENT(weaponselector)

void weaponselector::LateFrame() {
    eng::GameObject* root = weapons.get();
    if (!root) return;
    if (hideweapons && !hidden_) {
        // A root already inactive is not claimed, so clearing the flag will not activate it.
        if (!root->activeSelf()) return;
        root->SetActive(false);
        hidden_ = true;
    } else if (!hideweapons && hidden_) {
        hidden_ = false;
        auto* body = gameObject().GetComponent<plat::PlayerBody>();
        if (body && body->dead()) return;
        root->SetActive(true);
    }
}
