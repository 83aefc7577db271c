#include "frontend/BriefingWeapons.h"

#include "engine/log.h"
#include "engine/progress_store.h"
#include "frontend/LevelSelectionListener.h"
#include "platform/WeaponTable.h"
#include "state/Names.h"

namespace {
constexpr int kNoWeapon = -1;
// A choice that was never made falls back to the last gun of the weapon table.
int FallbackWeapon() {
    return plat::WeaponTable::Get().gunCount();
}

// Shows `sprite` on the image; without a picture the image's object is hidden rather than left
// as a blank box.
void ShowPicture(eng::Image* image, const eng::Sprite& sprite) {
    if (!image) return;
    image->sprite = sprite;
    image->gameObject().SetActive(!sprite.empty());
}

void ShowWeapon(const LevelSelectionListener& menu, int weaponNumber, eng::Image* image,
                eng::Text* text) {
    // A stored number may be anything: only 1 and up names a weapon.
    bool known = weaponNumber >= 1;
    size_t i = known ? static_cast<size_t>(weaponNumber) - 1 : 0;
    ShowPicture(image, known && i < menu.realWeaponsImges.size() ? menu.realWeaponsImges[i]
                                                                 : eng::Sprite{});
    if (text)
        text->text = known && i < menu.realWeaponsNames.size() ? menu.realWeaponsNames[i] : "";
    if (!known || i >= menu.realWeaponsNames.size())
        eng::Log::Warning("no weapon number " + std::to_string(weaponNumber) + " to brief");
}
}  // namespace

void BriefingWeapons::Normalise(int& primaryWeapon, int& secondaryWeapon) {
    auto& store = eng::ProgressStore::Get();
    primaryWeapon = store.GetInt(names::keys::kPrimaryWeaponIndex);
    secondaryWeapon = store.GetInt(names::keys::kSecondaryWeaponIndex);
    if (primaryWeapon == kNoWeapon)
        store.SetInt(names::keys::kPrimaryWeaponIndex, FallbackWeapon());
    if (secondaryWeapon == kNoWeapon)
        store.SetInt(names::keys::kSecondaryWeaponIndex, FallbackWeapon());
}

void BriefingWeapons::Show(eng::Image* primaryImage, eng::Image* secondaryImage,
                           eng::Text* primaryWeaponText, eng::Text* secondaryWeaponText) {
    const LevelSelectionListener* menu = LevelSelectionListener::Instance.get();
    if (!menu) {
        eng::Log::Warning("no selection menu to take the weapon pictures from");
        return;
    }
    // The stored choices as they stand, owned or not: what the player picked in the inventory.
    auto& store = eng::ProgressStore::Get();
    ShowWeapon(*menu, store.GetInt(names::keys::kPrimaryWeaponIndex), primaryImage,
               primaryWeaponText);
    ShowWeapon(*menu, store.GetInt(names::keys::kSecondaryWeaponIndex), secondaryImage,
               secondaryWeaponText);
}
