/*
 * Keeps the chosen grid level in the progress store and leaves panel changes and loading to the
 * LegacyMenuManager on the same object. Created seeds the unlock flags and FirstFrame puts the
 * choice back to level 1, so that is what OnClickNext goes on with until an unlocked level is
 * clicked.
 */
#include "frontend/LevelSelection.h"

#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/registry.h"
#include "frontend/LegacyMenuManager.h"
#include "state/Names.h"

BRASTION_COMPONENT(LevelSelection)

namespace {
std::string UnlockKey(int level) {
    return "UnlockLevel" + std::to_string(level);
}
}  // namespace

void LevelSelection::Created() {
    auto& store = eng::ProgressStore::Get();
    if (!store.HasKey(names::keys::kCurrentLevel)) store.SetInt(names::keys::kCurrentLevel, 1);
    // One key stands for the whole set, so existing progress is not wiped. Level 1 is opened after
    // the loop, which has just set it to 0.
    if (!store.HasKey("UnlockLevel2")) {
        for (int n = 1; n <= kGridLevels; ++n)
            store.SetInt(UnlockKey(n), 0);
        store.SetInt(UnlockKey(1), 1);
    }
}

void LevelSelection::FirstFrame() {
    eng::ProgressStore::Get().SetInt(names::keys::kCurrentLevel, 1);
}

void LevelSelection::OnClickLevel(int Level_No) {
    if (Level_No < 1 || Level_No > kGridLevels) {
        eng::Log::Warning("no grid level " + std::to_string(Level_No));
        return;
    }
    auto& store = eng::ProgressStore::Get();
    bool unlocked = store.GetInt(UnlockKey(Level_No)) == 1;
    if (LockImage) LockImage->SetActive(!unlocked);
    if (LoadLevelBtn) LoadLevelBtn->interactable = unlocked;
    // Clicking a locked level shows its picture and name but keeps the earlier choice.
    if (unlocked) store.SetInt(names::keys::kCurrentLevel, Level_No);
    if (LoadLevelBtn) {
        if (auto* image = LoadLevelBtn->gameObject().GetComponent<eng::Image>()) {
            size_t i = static_cast<size_t>(Level_No - 1);
            // Level 3 uses entry 2. A level without a picture gets an empty sprite, so the
            // previous level's picture does not linger.
            image->sprite = i < LevelImages.size() ? LevelImages[i] : eng::Sprite{};
        }
    }
    if (LevelName) LevelName->text = "Level " + std::to_string(Level_No);
}

void LevelSelection::onClickBack() {
    if (auto* menu = gameObject().GetComponent<LegacyMenuManager>())
        menu->ShowMenuPanel();
    else
        eng::Log::Warning("level grid: no menu manager beside it");
}

void LevelSelection::OnClickNext() {
    if (auto* menu = gameObject().GetComponent<LegacyMenuManager>())
        menu->LoadAfterCover();
    else
        eng::Log::Warning("level grid: no menu manager beside it");
}
