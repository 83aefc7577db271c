#include "hud/GranadeMenuListener.h"

#include "engine/registry.h"
#include "hud/HudMenuListener.h"
#include "hud/ShopCounters.h"
#include "platform/CameraControl.h"
#include "platform/PlayerBody.h"
#include "state/Constants.h"
#include "state/Names.h"

BRASTION_COMPONENT(GranadeMenuListener)

const ConsumableShop::Kind GranadeMenuListener::kGranades{names::keys::kTotalGranades,
                                                          names::tags::kGranadeMenu,
                                                          {{{2500, 1}, {4000, 2}, {5000, 3}}},
                                                          nullptr,
                                                          "grenade"};

void GranadeMenuListener::FindGoods() {
    // In play the camera control names the weapon root; in the menus the player body does.
    eng::GameObject* root = nullptr;
    if (Constants::sceneToLoad != 0) {
        if (plat::CameraControl* cam = plat::CameraControl::OfMainCamera())
            root = cam->weaponRoot.get();
    } else if (eng::GameObject* p = playerObjRef.get()) {
        if (auto* body = p->GetComponent<plat::PlayerBody>()) root = body->weaponRoot.get();
    }
    weaponObj = root;
    if (!root) return;
    weaponSetComponent = root->GetComponentInChildren<plat::WeaponSet>(true);
    plat::WeaponSet* set = weaponSetComponent.get();
    if (!set) return;
    // A weapon order set shorter than the grenade's slot (from a scene or the console) has no
    // grenade weapon.
    const size_t slot = plat::WeaponSet::GrenadeSlot();
    weaponObj =
        slot < set->weaponOrder.size() ? set->weaponOrder[slot] : eng::Ref<eng::GameObject>();
    grenadeWeaponComponent = set->WeaponAt(plat::WeaponSet::GrenadeSlot());
}

void GranadeMenuListener::Equip(int n) {
    // Without the grenade weapon the store and the displays still change.
    if (plat::Weapon* grenade = grenadeWeaponComponent.get()) grenade->ammo += n;
}

void GranadeMenuListener::RefreshHud(HudMenuListener& hud) const {
    hud.BuyAndUpdateGranadesStatus();
}

eng::Text* GranadeMenuListener::MenuCountText(const ShopCounters& screen) const {
    return screen.GranadesCounter();
}
