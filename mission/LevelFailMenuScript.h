// The screen that ends a failed mission or survival run ("Menus/LevelFailMenu", root tagged
// "FailedMenu"): restart, back to the menus, or the store.
#pragma once

#include "engine/component.h"
#include "engine/sequence.h"

class LevelFailMenuScript : public eng::Component {
public:
    eng::Ref<eng::GameObject> loadingPanel;

    void Fields(eng::FieldMap& f) override { f("loadingPanel", loadingPanel); }
    void Handlers(eng::HandlerMap& h) override;

    void Restart();
    void Menu();
    eng::Sequence MenuDelay();
    void ShowStore();
};
