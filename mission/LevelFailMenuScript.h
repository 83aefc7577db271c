// The screen that ends a failed mission or survival run ("Menus/LevelFailMenu", root tagged
// "FailedMenu"): restart, back to the menus, or the store.
#pragma once

#include "mission/detail/EndScreen.h"

class LevelFailMenuScript : public mission::detail::EndScreen {
public:
    LevelFailMenuScript() : EndScreen("FailedMenu") {}

    BRASTION_DERIVED_HANDLERS(LevelFailMenuScript, mission::detail::EndScreen, ShowStore)
    void ShowStore();
};
