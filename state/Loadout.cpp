#include "state/Loadout.h"

#include <string>

#include "engine/progress_store.h"
#include "platform/WeaponSet.h"
#include "state/Names.h"

bool Loadout::Owns(int weaponNumber) {
    if (weaponNumber < 1 || weaponNumber >= plat::WeaponSet::kGrenadeSlot) return false;
    return weaponNumber == 1 ||
           eng::ProgressStore::Get().GetInt("PlayerLock" + std::to_string(weaponNumber - 1)) == 1;
}

int Loadout::PrimaryInPlay() {
    const int primary = eng::ProgressStore::Get().GetInt(names::keys::kPrimaryWeaponIndex);
    return Owns(primary) ? primary : 1;
}

int Loadout::SecondaryInPlay() {
    const int secondary = eng::ProgressStore::Get().GetInt(names::keys::kSecondaryWeaponIndex);
    return Owns(secondary) ? secondary : 0;
}
