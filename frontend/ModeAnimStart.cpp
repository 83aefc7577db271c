/*
 * Finds the mode menu by its tag and rebinds its animator; without either, it does nothing.
 */
#include "frontend/ModeAnimStart.h"

#include "engine/registry.h"
#include "engine/world.h"
#include "state/Names.h"

BRASTION_COMPONENT(ModeAnimStart)

void ModeAnimStart::Enabled() {
    eng::GameObject* menu = eng::FindWithTag(names::tags::kModeMenu);
    anim = menu ? menu->GetComponent<eng::Animator>() : nullptr;
    if (anim) anim->Rebind();
}
