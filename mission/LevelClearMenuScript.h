// The screen that ends a cleared mission ("Menus/LevelClearMenu", root tagged "ClearMenu"): on
// opening it advances the campaign and pays the level's bonus; its buttons play the next level,
// restart this one or go back to the menus.
#pragma once

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"

class LevelClearMenuScript : public eng::Component {
public:
    static constexpr int kLastLevel = 20;

    eng::Ref<eng::Text> bonusCashText;
    eng::Ref<eng::GameObject> loadingPanel;

    BRASTION_FIELDS(LevelClearMenuScript, bonusCashText, loadingPanel)
    BRASTION_HANDLERS(LevelClearMenuScript, Restart, Menu, Next)
    void FirstFrame() override;

    void Restart();
    void Menu();
    eng::Sequence MenuDelay();
    void Next();

    // The chapter whose objectives level `level` is played with after the next button.
    static int ChapterAfterNext(int level, int previousChapter);
};
