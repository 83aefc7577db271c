#include "mission/PlayerRig.h"

#include "engine/progress_store.h"
#include "engine/world.h"
#include "platform/WeaponSet.h"
#include "state/Constants.h"

namespace {

void Carry(plat::WeaponSet& set, int slot) {
    if (plat::Weapon* w =
            slot >= 0 && slot < plat::WeaponSet::kSlots ? set.WeaponAt(slot) : nullptr)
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
    const int primary = store.GetInt("PrimaryWeaponIndex");
    const int secondary = store.GetInt("SecondaryWeaponIndex");
    eng::GameObject* weaponsObject = eng::FindByName("FPS Weapons");
    plat::WeaponSet* weapons =
        weaponsObject ? weaponsObject->GetComponent<plat::WeaponSet>() : nullptr;
    if (weapons)
        if (plat::Weapon* grenade = weapons->WeaponAt(plat::WeaponSet::kGrenadeSlot))
            grenade->ammo = store.GetInt("TotalGranades");
    Constants::currentWeapon = primary;
    if (weapons) {
        Carry(*weapons, primary);
        Carry(*weapons, secondary);
        weapons->firstWeapon = primary;
    }
}

void PlayerRig::RemoveGunAndModels() {
    DestroyFirstWithTag("gun");
    DestroyFirstNamed("Player Character Model");
    DestroyFirstNamed("Player Character Model(Clone)");
}

void PlayerRig::RemoveCameraRig() {
    if (eng::GameObject* cam = eng::FindWithTag("MainCamera"))
        if (eng::Transform* rig = cam->transform.parent()) eng::Destroy(&rig->gameObject());
}
