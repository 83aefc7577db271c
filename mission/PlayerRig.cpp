#include "mission/PlayerRig.h"

#include <string>

#include "engine/progress_store.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "platform/WeaponSet.h"
#include "state/Constants.h"
#include "state/Loadout.h"
#include "state/Names.h"

namespace {

// Marks weapon `slot` carried, only when the player owns it: a stored choice the player never
// made (a briefing's stand-in for "none chosen") never hands out a gun that was not bought.
void Carry(plat::WeaponSet& set, int slot) {
    if (!Loadout::Owns(slot)) return;
    if (plat::Weapon* w =
            slot >= 0 && slot < plat::WeaponSet::Slots() ? set.WeaponAt(slot) : nullptr)
        w->carried = true;
}

void DestroyFirstWithTag(const char* tag) {
    if (eng::GameObject* o = eng::FindWithTag(tag)) eng::Destroy(o);
}

void DestroyFirstNamed(const char* name) {
    if (eng::GameObject* o = eng::FindByName(name)) eng::Destroy(o);
}

}  // namespace

void PlayerRig::ArmFromStore() {
    auto& store = eng::ProgressStore::Get();
    const int primary = store.GetInt(names::keys::kPrimaryWeaponIndex);
    const int secondary = store.GetInt(names::keys::kSecondaryWeaponIndex);
    eng::GameObject* weaponsObject = eng::FindByName("FPS Weapons");
    plat::WeaponSet* weapons =
        weaponsObject ? weaponsObject->GetComponent<plat::WeaponSet>() : nullptr;
    if (weapons)
        if (plat::Weapon* grenade = weapons->WeaponAt(plat::WeaponSet::GrenadeSlot()))
            grenade->ammo = store.GetInt(names::keys::kTotalGranades);
    Constants::currentWeapon = primary;
    if (weapons) {
        Carry(*weapons, primary);
        Carry(*weapons, secondary);
        // Without an owned primary the player still has the first gun in hand.
        if (!Loadout::Owns(primary)) Carry(*weapons, 1);
        weapons->firstWeapon = primary;
    }
}

void PlayerRig::RemoveGunAndModels() {
    DestroyFirstWithTag("gun");
    DestroyFirstNamed("Player Character Model");
    DestroyFirstNamed("Player Character Model(Clone)");
}

void PlayerRig::RemoveCameraRig() {
    if (eng::GameObject* cam = eng::FindWithTag(names::tags::kMainCamera))
        if (eng::Transform* rig = cam->transform.parent()) eng::Destroy(&rig->gameObject());
}

void PlayerRig::ShowWeaponIcon(eng::Image& image, const eng::Sprite& icon) {
    image.sprite = icon;
    image.SetEnabled(!icon.empty());
}
