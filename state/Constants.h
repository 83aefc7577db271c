// The process-wide session record: what the menus chose, which play mode runs, the objective
// counters and flags of the running mission, the weapon in hand, the HUD weapon icons, the intel
// pickups each level needs and the hit-direction flags. It survives every scene change and is
// never stored; every field starts from its initial value when the process starts.
#pragma once

#include <array>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/math.h"
#include "state/MissionTables.h"

class Constants : public eng::Component {
public:
    // Intel pickups still needed per mission level, entry n - 1 for level n.
    // Both tables have a fixed length: the console's `set` cannot change it.
    using PickupTable = std::array<int, missions::kLevels>;
    static inline PickupTable pickableItems = missions::kPickupTable;
    // HUD weapon icons by weapon number - 1, one per gun of the weapon table; the last doubles
    // as the icon of weapon number 0.
    static inline eng::FixedLengthList<eng::Sprite> gunsImagesArray;
    static inline int selectedMode = 0;
    static inline int selectedChapter = 0;
    static inline bool frontDamage = false;
    static inline bool backDamage = false;
    static inline bool leftDamage = false;
    static inline bool rightDamage = false;
    static inline bool allEnemiesDead = false;
    static inline bool allTargetsDestroyed = false;
    static inline bool allPickupsCollected = false;
    static inline bool allHostagesSaved = false;
    static inline int targetsToDestroy = 0;
    static inline int enemiesLeft = 0;
    static inline int hostagesLeft = 0;
    static inline int sceneToLoad = 0;
    static inline int chapterToLoad = 0;
    static inline int selectedLevel = 0;
    static inline int currentWeapon = 0;
    static inline bool firstTime = false;

    // The pickup table the running level's entry is restored from at level start.
    static int InitialPickups(int level);

    // Every field in declaration order, for the console's `print constants` and `set`.
    static const eng::FieldTable& RecordFields();
    // Back to the values of a fresh process (tests).
    static void ResetToInitial();
};

// The four hit-direction flags a heading falls in (h in degrees, 0 = head-on, 180 = from behind).
struct HitSides {
    bool front = false, right = false, back = false, left = false;
    friend bool operator==(const HitSides&, const HitSides&) = default;
};
HitSides HitSidesForHeading(float h);

// The heading of a shot: A is the angle (0 to 180) between the player's facing and the shot's
// direction of flight, s (+1 or -1) the side the shot passes.
float HitHeading(float angle, float side);

// Marks in `Constants` the sides an enemy shot came from, given the player's facing and the
// shot's direction of flight (both in world space). A shot passing on the player's right gives
// s = -1, so a shot flying leftwards across the player's face comes from the right.
void MarkHitDirection(eng::Vec3 playerForward, eng::Vec3 playerUp, eng::Vec3 shotDirection);
