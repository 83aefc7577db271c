// The screen that ends a cleared mission ("Menus/LevelClearMenu", root tagged "ClearMenu"): on
// opening it advances the campaign and pays the level's bonus; its buttons play the next level
// (after the last one, the campaign-complete screen), restart this one or go back to the menus.
#pragma once

#include "engine/ui.h"
#include "mission/detail/EndScreen.h"
#include "state/MissionTables.h"

class LevelClearMenuScript : public mission::detail::EndScreen {
public:
    static constexpr int kLastLevel = missions::kLevels;

    LevelClearMenuScript() : EndScreen("ClearMenu") {}
    eng::Ref<eng::Text> bonusCashText;

    BRASTION_DERIVED_FIELDS(LevelClearMenuScript, mission::detail::EndScreen, bonusCashText)
    BRASTION_DERIVED_HANDLERS(LevelClearMenuScript, mission::detail::EndScreen, Next)
    void FirstFrame() override;

    void Next();

    // The chapter whose objectives level `level` is played with after the next button.
    static int ChapterAfterNext(int level, int previousChapter);
};
