#include "frontend/LevelManagerSky.h"

#include <cstdint>
#include <string>

#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/registry.h"
#include "engine/world.h"

BRASTION_COMPONENT(LevelManagerSky)

namespace {
constexpr int kMostUnlocked = 11;
constexpr int kDegreesPerLevel = 15, kWheelOffset = 31;
}  // namespace

void LevelManagerSky::FirstFrame() {
    auto& store = eng::ProgressStore::Get();
    if (store.GetInt("CurrentLevelSky") == 0) store.SetInt("CurrentLevelSky", 1);
    // Integer arithmetic first, then degrees: level 1 sits at -16. Wide enough for any stored
    // level, and whole turns taken off so that the angle stays exact as a float.
    const int64_t yaw =
        (int64_t{store.GetInt("CurrentLevelSky")} * kDegreesPerLevel - kWheelOffset) % 360;
    transform().SetLocalEulerAngles({0, static_cast<float>(yaw), 0});
    if (store.GetInt("UnlockedLevelsSky") > kMostUnlocked)
        store.SetInt("UnlockedLevelsSky", kMostUnlocked);
    const int unlocked = store.GetInt("UnlockedLevelsSky");
    // A wheel with fewer icons than the stored count is unlocked as far as it goes.
    const int last = std::min(unlocked, static_cast<int>(lockArray.size()) - 1);
    if (last < unlocked)
        eng::Log::Warning("LevelManagerSky: " + std::to_string(lockArray.size()) +
                          " level icons, too few to unlock " + std::to_string(unlocked + 1));
    for (int i = 0; i <= last; ++i) {
        eng::GameObject* icon = lockArray[static_cast<size_t>(i)].get();
        if (icon && icon->transform.childCount() > 0)
            icon->transform.GetChild(0)->gameObject().SetActive(false);
    }
}
