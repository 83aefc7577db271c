/*
 * Rebinds the animator on the object tagged "ModeMenu" when enabled; without either, nothing
 * happens.
 */
#include "state/ModeAnimStart.h"

#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(ModeAnimStart)

void ModeAnimStart::Enabled() {
    eng::GameObject* menu = eng::FindWithTag("ModeMenu");
    anim = menu ? menu->GetComponent<eng::Animator>() : nullptr;
    if (anim) anim->Rebind();
}
