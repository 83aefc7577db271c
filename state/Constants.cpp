/*
 * Exposes the session record to the console, sizes the HUD icon list when the runtime starts, and
 * turns enemy shots into hit-side flags. For a shot, MarkHitDirection measures the angle and side,
 * HitHeading folds them into one heading, and HitSidesForHeading picks the sector whose flag is
 * raised in the record.
 */
#include "state/Constants.h"

#include <algorithm>
#include <cmath>

#include "engine/console.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "platform/WeaponTable.h"

BRASTION_COMPONENT(Constants)

namespace {
// The session record is the console's `Constants`: `set`, `print field` and `print constants`.
[[maybe_unused]] const bool kRecordRegistered = [] {
    eng::Console::RegisterRecord("Constants", Constants::RecordFields());
    eng::Console::RegisterPrint(
        "constants",
        [](eng::Console::Context& ctx, const std::vector<std::string>& args, std::string& error) {
            if (!args.empty()) {
                error = "usage: print constants";
                return false;
            }
            // The record's fields are static, so they print without an instance.
            for (const eng::FieldInfo* f : Constants::RecordFields().all())
                ctx.Print("Constants." + std::string(f->name()) + " = " + f->Print(nullptr));
            return true;
        });
    return true;
}();

// One HUD icon per gun of the weapon table, which the runtime's start can read.
void SizeWeaponIcons() {
    // A negative gun count is raised to 0 first; cast to size_t it would ask for a huge list.
    // Every entry becomes an empty sprite, including icons already set.
    Constants::gunsImagesArray.assign(
        static_cast<size_t>(std::max(0, plat::WeaponTable::Get().gunCount())), eng::Sprite{});
}
[[maybe_unused]] const bool kIconsSized = eng::Runtime::AddStartHook([] {
    // Resizes only on a mismatch, because resizing blanks the icons and this hook can run again at
    // a later runtime start.
    if (Constants::gunsImagesArray.size() !=
        static_cast<size_t>(std::max(0, plat::WeaponTable::Get().gunCount())))
        SizeWeaponIcons();
});
}  // namespace

// Level 11 reads entry 10 and needs 1 pickup; a level outside 1 to 20 needs 0.
int Constants::InitialPickups(int level) {
    return level >= 1 && level <= static_cast<int>(missions::kPickupTable.size())
               ? missions::kPickupTable[static_cast<size_t>(level - 1)]
               : 0;
}

const eng::FieldTable& Constants::RecordFields() {
    // Built on the first call, so the console registration above can use it during static
    // initialisation.
    static const eng::FieldTable table(
        nullptr,
        BRASTION_FIELD_LIST(Constants, pickableItems, gunsImagesArray, selectedMode,
                            selectedChapter, frontDamage, backDamage, leftDamage, rightDamage,
                            allEnemiesDead, allTargetsDestroyed, allPickupsCollected,
                            allHostagesSaved, targetsToDestroy, enemiesLeft, hostagesLeft,
                            sceneToLoad, chapterToLoad, selectedLevel, currentWeapon, firstTime));
    return table;
}

void Constants::ResetToInitial() {
    pickableItems = missions::kPickupTable;
    SizeWeaponIcons();
    selectedMode = selectedChapter = 0;
    frontDamage = backDamage = leftDamage = rightDamage = false;
    allEnemiesDead = allTargetsDestroyed = allPickupsCollected = allHostagesSaved = false;
    targetsToDestroy = enemiesLeft = hostagesLeft = 0;
    sceneToLoad = chapterToLoad = selectedLevel = currentWeapon = 0;
    firstTime = false;
}

HitSides HitSidesForHeading(float h) {
    // Strict tests: the boundaries and the one-degree gaps between half sectors set nothing.
    HitSides s;
    // The sectors do not overlap, so at most one flag is set: 100 gives right, 44.5 gives none.
    s.front = (h > 315 && h < 360) || (h > 0 && h < 44);
    s.right = (h > 45 && h < 90) || (h > 91 && h < 134);
    s.back = (h > 135 && h < 180) || (h > 181 && h < 224);
    s.left = (h > 225 && h < 270) || (h > 271 && h < 314);
    return s;
}

float HitHeading(float angle, float side) {
    // An angle of 90 with side -1 gives 90 (right), with side +1 gives 270 (left).
    float h = std::fmod(angle * side + 180.0f, 360.0f);
    if (h < 0) h += 360.0f;
    return h;
}

void MarkHitDirection(eng::Vec3 playerForward, eng::Vec3 playerUp, eng::Vec3 shotDirection) {
    float angle = eng::Angle(playerForward, shotDirection);
    float d = eng::Dot(eng::Cross(playerForward, shotDirection), playerUp);
    // A shot parallel to the facing gives d = 0 and counts as +1; angles 0 and 180 yield the same
    // heading with either sign.
    float side = d < 0 ? -1.0f : 1.0f;
    HitSides s = HitSidesForHeading(HitHeading(angle, side));
    // Flags are only raised here, so sides from several shots add up until they are cleared.
    if (s.front) Constants::frontDamage = true;
    if (s.right) Constants::rightDamage = true;
    if (s.back) Constants::backDamage = true;
    if (s.left) Constants::leftDamage = true;
}
