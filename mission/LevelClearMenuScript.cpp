#include "mission/LevelClearMenuScript.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/progress_store.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "platform/SceneLoader.h"
#include "state/Cash.h"
#include "state/Constants.h"
#include "state/MissionBonus.h"
#include "state/Names.h"

BRASTION_COMPONENT(LevelClearMenuScript)

void LevelClearMenuScript::FirstFrame() {
    auto& store = eng::ProgressStore::Get();
    int current = store.GetInt(names::keys::kCurrentLevel);
    int unlocked = store.GetInt(names::keys::kUnlockedLevels);
    eng::Log::Error("Current Level  " + std::to_string(current));
    eng::Log::Error("Unlockedd Level  " + std::to_string(unlocked));
    // Clearing the frontier level opens the next one; a replay below it changes nothing. In a
    // mission the cleared level must be the one "CurrentLevel" names: a restart from this screen
    // replays level n while "CurrentLevel" already names n + 1, and clearing it again must not
    // count level n + 1 as cleared.
    bool frontier = Constants::sceneToLoad != 1 || Constants::selectedLevel == current;
    if (unlocked < current && frontier) {
        store.SetInt(names::keys::kUnlockedLevels, unlocked + 1);
        store.SetInt(names::keys::kCurrentLevel, eng::SaturatingAdd(current, 1));
    }
    if (Constants::sceneToLoad != 1) return;
    std::optional<int> bonus = MissionBonus::ForLevel(Constants::selectedLevel);
    if (!bonus) {
        eng::Log::Warning("no bonus for level " + std::to_string(Constants::selectedLevel));
        return;
    }
    Cash::Add(*bonus);
    if (bonusCashText) bonusCashText->text = std::to_string(*bonus);
}

int LevelClearMenuScript::ChapterAfterNext(int level, int previousChapter) {
    if (level <= 4) return 1;
    if (level == 5) return previousChapter;  // level 5 keeps the chapter of level 4
    if (level <= 10) return 2;
    if (level <= 15) return 3;
    return 4;
}

void LevelClearMenuScript::Next() {
    // There is no level after the last one: the campaign is complete, and its own screen leads
    // on from here.
    if (Constants::selectedLevel >= kLastLevel) {
        eng::Log::Info("campaign complete");
        if (!eng::FindWithTag("CampaignComplete")) eng::Instantiate("Menus/CampaignComplete");
        return;
    }
    Constants::sceneToLoad = 1;
    Constants::firstTime = true;
    Constants::selectedLevel = eng::SaturatingAdd(Constants::selectedLevel, 1);
    Constants::chapterToLoad = ChapterAfterNext(Constants::selectedLevel, Constants::chapterToLoad);
    plat::SceneLoader::LoadFrom(*this, "Chapters");
}
