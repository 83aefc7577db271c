// The grenade shop ("Menus/GranadePanel", root tagged "GranadeMenu"): packs of 1, 2 or 3 grenades
// for 2500, 4000 or 5000 cash. A pack bought in play also goes onto the grenade weapon at once,
// so the new grenades can be thrown when the shop closes.
#pragma once

#include "hud/ConsumableShop.h"
#include "platform/WeaponSet.h"

class GranadeMenuListener : public ConsumableShop {
public:
    static const Kind kGranades;

private:
    // First the weapon root, then the grenade weapon's object.
    eng::Ref<eng::GameObject> weaponObj;
    eng::Ref<plat::Weapon> grenadeWeaponComponent;
    eng::Ref<plat::WeaponSet> weaponSetComponent;

public:
    // In the menus: the player object whose body names the weapon root.
    eng::Ref<eng::GameObject> playerObjRef;
    eng::Ref<eng::Text> granadesTotal;

    GranadeMenuListener() : ConsumableShop(kGranades) {}

    void BuyGranades(int money) { Buy(money); }
    void HideGranadeMenu() { Hide(); }

    plat::Weapon* grenadeWeapon() const { return grenadeWeaponComponent.get(); }

    BRASTION_DERIVED_FIELDS(GranadeMenuListener, ConsumableShop, weaponObj, grenadeWeaponComponent,
                            weaponSetComponent, playerObjRef, granadesTotal)
    BRASTION_DERIVED_HANDLERS(GranadeMenuListener, ConsumableShop, BuyGranades, HideGranadeMenu)

protected:
    eng::Text* countText() const override { return granadesTotal.get(); }
    void FindGoods() override;
    void Equip(int n) override;
    void RefreshHud(HudMenuListener& hud) const override;
    eng::Text* MenuCountText(const ShopCounters& screen) const override;
};
