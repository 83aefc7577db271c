// The medikit shop ("Menus/MedikitPanel", root tagged "MedikitMenu"): packs of 1, 2 or 3
// medikits for 1500, 2500 or 3000 cash.
#pragma once

#include "hud/ConsumableShop.h"

class MedikitMenuListener : public ConsumableShop {
public:
    static const Kind kMedikits;

    eng::Ref<eng::Text> medikitsTotal;

    MedikitMenuListener() : ConsumableShop(kMedikits) {}

    void Fields(eng::FieldMap& f) override;
    void Handlers(eng::HandlerMap& h) override;

    void BuyMedikits(int money) { Buy(money); }
    void HideMedikitMenu() { Hide(); }

protected:
    eng::Text* countText() const override { return medikitsTotal.get(); }
    void RefreshHud(HudMenuListener& hud) const override;
    eng::Text* MenuCountText(const ShopCounters& screen) const override;
};
