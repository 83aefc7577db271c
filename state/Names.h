// The names that several parts of the game share: progress store keys, object tags and template
// paths. A name used by one file only stays in that file.
#pragma once

#include <string>

#include "platform/Tags.h"

namespace names {

// Progress store keys.
namespace keys {
constexpr const char* kTotalCash = "TotalCash";
constexpr const char* kCurrentLevel = "CurrentLevel";      // the next mission level to play
constexpr const char* kUnlockedLevels = "UnlockedLevels";  // levels cleared at least once
constexpr const char* kTotalGranades = "TotalGranades";
constexpr const char* kTotalMedikits = "TotalMedikits";
// Weapon numbers of the chosen primary and secondary weapons.
constexpr const char* kPrimaryWeaponIndex = "PrimaryWeaponIndex";
constexpr const char* kSecondaryWeaponIndex = "SecondaryWeaponIndex";
}  // namespace keys

// Object tags.
namespace tags {
using namespace plat::tags;
constexpr const char* kGameManager = "GameManager";  // the mission controller's object
constexpr const char* kHudMenu = "HudMenu";
constexpr const char* kWeaponImage = "WeaponImage";  // the HUD's weapon icon
constexpr const char* kEnemy = "Flesh";              // a living enemy
constexpr const char* kHostage = "npcMove";
// The roots of the menus, found to be closed or told apart.
constexpr const char* kModeMenu = "ModeMenu";
constexpr const char* kMainMenu = "MainMenu";
constexpr const char* kPausedMenu = "PausedMenu";
constexpr const char* kInventoryMenu = "InventoryMenu";
constexpr const char* kStoreMenu = "StoreMenu";
constexpr const char* kGranadeMenu = "GranadeMenu";
constexpr const char* kMedikitMenu = "MedikitMenu";
}  // namespace tags

// Template paths.
namespace templates {
constexpr const char* kLoading = "Menus/Loading";
constexpr const char* kMainMenu = "Menus/MainMenu";
constexpr const char* kStoreMenu = "Menus/StoreMenu";
constexpr const char* kLevelFailMenu = "Menus/LevelFailMenu";
// Mission level n's template: "Levels/Level<n>", as the mission scene lists them.
inline std::string Level(int n) {
    return std::string("Levels") + "/Level" + std::to_string(n);
}
}  // namespace templates

}  // namespace names
