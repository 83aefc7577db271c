// The screen that ends a failed mission or survival run ("Menus/LevelFailMenu", root tagged
// "FailedMenu"): restart, back to the menus, or the store.
#pragma once

#include "engine/component.h"
#include "engine/sequence.h"

class LevelFailMenuScript : public eng::Component {
public:
    eng::Ref<eng::GameObject> loadingPanel;

    BRASTION_FIELDS(LevelFailMenuScript, loadingPanel)
    BRASTION_HANDLERS(LevelFailMenuScript, Restart, Menu, ShowStore)

    void Restart();
    void Menu();
    eng::Sequence MenuDelay();
    void ShowStore();
};
