/*
 * Supplies the medikit-specific parts of the shared consumable shop: the stored count's key, the
 * menu's tag, the offers, and the HUD and menu texts to refresh.
 */
#include "hud/MedikitMenuListener.h"

#include "engine/registry.h"
#include "hud/HudMenuListener.h"
#include "hud/ShopCounters.h"
#include "state/Names.h"

BRASTION_COMPONENT(MedikitMenuListener)

const ConsumableShop::Kind MedikitMenuListener::kMedikits{names::keys::kTotalMedikits,
                                                          names::tags::kMedikitMenu,
                                                          {{{1500, 1}, {2500, 2}, {3000, 3}}},
                                                          "clickbutton",
                                                          "medikit"};

void MedikitMenuListener::RefreshHud(HudMenuListener& hud) const {
    hud.BuyAndUpdateMedikitStatus();
}

// Can be nullptr, since a screen may have no medikit text, so check it before writing.
eng::Text* MedikitMenuListener::MenuCountText(const ShopCounters& screen) const {
    return screen.MedikitsCounter();
}
