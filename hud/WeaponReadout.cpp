/*
 * Rewrites the three optional texts every late frame from the current weapon set, keeping no state
 * of its own; without a set they go blank.
 */
#include "hud/WeaponReadout.h"

#include <algorithm>

#include "engine/registry.h"
#include "platform/WeaponSet.h"

BRASTION_COMPONENT(WeaponReadout)

void WeaponReadout::LateFrame() {
    plat::WeaponSet* ws = plat::WeaponSet::Find();
    plat::Weapon* w = ws ? ws->WeaponAt(ws->selected()) : nullptr;
    if (eng::Text* t = weaponNameText.get()) t->text = w ? w->gameObject().name : "";
    if (eng::Text* t = ammoText.get()) {
        t->text = ws ? ws->AmmoText() : "";
        // A weapon whose magazine size is 0 never counts as dry.
        const bool dry = w && w->magazine > 0 && w->clip == 0 && !ws->reloading();
        t->color = dry ? eng::Color{1, 0.35f, 0.3f, 1} : eng::Color{1, 1, 1, 1};
    }
    if (eng::Text* t = killText.get()) {
        double since = ws ? ws->SinceKill() : 1e9;
        bool show = since < killSeconds;
        t->text = show ? "ENEMY DOWN" : "";
        // Fades out over the last third of its time.
        float fade = static_cast<float>((killSeconds - since) / (killSeconds / 3));
        // With 1.2 s, the text is opaque until 0.8 s; at 0.9 s alpha is 0.3 / 0.4 = 0.75.
        t->color.a = show ? std::clamp(fade, 0.0f, 1.0f) : 0;
    }
}
