#include "hud/MedikitMenuListener.h"

#include "engine/registry.h"
#include "hud/HudMenuListener.h"
#include "hud/ShopCounters.h"

BRASTION_COMPONENT(MedikitMenuListener)

const ConsumableShop::Kind MedikitMenuListener::kMedikits{
    "TotalMedikits", "MedikitMenu", {{{1500, 1}, {2500, 2}, {3000, 3}}}, "clickbutton", "medikit"};

void MedikitMenuListener::Fields(eng::FieldMap& f) {
    f("cashText", cashText);
    f("medikitsTotal", medikitsTotal);
    f("_DialoguePanel", _DialoguePanel);
}

void MedikitMenuListener::Handlers(eng::HandlerMap& h) {
    h("BuyMedikits", &MedikitMenuListener::BuyMedikits);
    h("HideMedikitMenu", &MedikitMenuListener::HideMedikitMenu);
    h("ShowStore", &ConsumableShop::ShowStore);
    h("DestroyAndShowStore", &ConsumableShop::DestroyAndShowStore);
}

void MedikitMenuListener::RefreshHud(HudMenuListener& hud) const {
    hud.BuyAndUpdateMedikitStatus();
}

eng::Text* MedikitMenuListener::MenuCountText(const ShopCounters& screen) const {
    return screen.MedikitsCounter();
}
