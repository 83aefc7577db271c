/*
 * Decides gun ownership from the stored purchase keys.
 */
#include "state/Loadout.h"

#include <string>

#include "engine/progress_store.h"
#include "platform/WeaponSet.h"

bool Loadout::Owns(int weaponNumber) {
    // Rejects numbers from the grenade slot up before any key is read; weapon 3 reads
    // "PlayerLock2".
    if (weaponNumber < 1 || weaponNumber >= plat::WeaponSet::GrenadeSlot()) return false;
    return weaponNumber == 1 ||
           eng::ProgressStore::Get().GetInt("PlayerLock" + std::to_string(weaponNumber - 1)) == 1;
}
