// The medikit shop ("Menus/MedikitPanel", root tagged "MedikitMenu"): packs of 1, 2 or 3
// medikits for 1500, 2500 or 3000 cash.
#pragma once

#include "hud/ConsumableShop.h"

class MedikitMenuListener : public ConsumableShop {
public:
    // Static, because the base constructor receives it before any non-static member of this class
    // exists.
    static const Kind kMedikits;

    eng::Ref<eng::Text> medikitsTotal;

    MedikitMenuListener() : ConsumableShop(kMedikits) {}

    void BuyMedikits(int money) { Buy(money); }
    void HideMedikitMenu() { Hide(); }

    BRASTION_DERIVED_FIELDS(MedikitMenuListener, ConsumableShop, medikitsTotal)
    BRASTION_DERIVED_HANDLERS(MedikitMenuListener, ConsumableShop, BuyMedikits, HideMedikitMenu)

protected:
    // The base reaches the count text only through this override; an empty `medikitsTotal` gives
    // nullptr here, as the counter override may when the screen has no text.
    eng::Text* countText() const override { return medikitsTotal.get(); }
    void RefreshHud(HudMenuListener& hud) const override;
    eng::Text* MenuCountText(const ShopCounters& screen) const override;
};
