// The main menu ("Menus/MainMenu", root tagged "MainMenu"): shows the cash and opens the
// inventory (the road into play), the store hub, the settings, the quit dialogue, the privacy
// policy, the more-games panel and the game's own store page. The back key asks to quit.
#pragma once

#include "engine/component.h"
#include "engine/ui.h"
#include "state/Names.h"
#include "state/Screens.h"

class MainMenuListener : public eng::Component {
public:
    static inline eng::Ref<MainMenuListener> Instance;

    eng::Ref<eng::GameObject> ExitPanel;
    eng::Ref<eng::GameObject> SettingsPanel;  // part of the menu's layout
    eng::Ref<eng::Text> totalCash;

    BRASTION_FIELDS(MainMenuListener, ExitPanel, SettingsPanel, totalCash)
    BRASTION_HANDLERS(MainMenuListener, Play, Inventory, Store, RateUs, MoreGames, Quit, Settings,
                      PrivacyPolicy, Yes, No, ShowAd, UpdateCashStatus)
    void Created() override { Instance = this; }
    // Writes the first-run cash and shows it.
    void FirstFrame() override;
    // The back key opens the quit dialogue, unless a panel open over the menu takes it.
    void Frame() override;

    void Play();
    void Inventory();
    // The game's own store page.
    void RateUs();
    // The buttons that open a screen over the menu: the click, then the screen's template.
    void Store() { Screens::OpenWithClick(names::templates::kStoreMenu); }
    void MoreGames() { Screens::OpenWithClick("Menus/MoreGamesPanel"); }
    void Quit() { Screens::OpenWithClick("Menus/QuitMenu"); }
    void Settings() { Screens::OpenWithClick("Menus/SettingsMenu"); }
    void PrivacyPolicy() { Screens::OpenWithClick("Menus/PrivacyPolicy"); }
    void Yes();
    void No();
    void ShowAd();
    void UpdateCashStatus();
};
