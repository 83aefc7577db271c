// What both gameplay controllers, the mission's and the survival's, do to the player rig: arm it
// from the stored loadout when play starts, and take it apart when the attempt or the run ends.
#pragma once

namespace eng {
class Image;
struct Sprite;
}  // namespace eng

class PlayerRig {
public:
    // On the weapon set of the object named "FPS Weapons": the grenade slot gets "TotalGranades"
    // rounds, the slots "PrimaryWeaponIndex" and then "SecondaryWeaponIndex" are marked carried
    // and the primary becomes the first weapon. `Constants.currentWeapon` becomes the primary,
    // also when there is no weapon set.
    static void ArmFromStore();
    // Destroys the first object tagged "gun" (the weapon model) and the first objects named
    // "Player Character Model" and "Player Character Model(Clone)", each when present.
    static void RemoveGunAndModels();
    // Destroys the camera rig: the parent of the first object tagged "MainCamera".
    static void RemoveCameraRig();
    // Shows `icon` on the HUD's weapon image. An icon that names no picture hides the image
    // instead of leaving a blank box there: the session's icon table is filled by the mode
    // selection screen, and a road into play that passes it by has none.
    static void ShowWeaponIcon(eng::Image& image, const eng::Sprite& icon);
};
