// The pause menu ("Menus/GamePauseMenu", root tagged "PausedMenu"), opened by the HUD's pause
// flow with play stopped: the cash, resume, restart, back to the main menu, settings, the two
// shops and the store hub.
#pragma once

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "hud/detail/CashScreen.h"
#include "state/Names.h"
#include "state/Screens.h"

class GamePausedMenuListener : public hud::detail::CashScreen {
public:
    // The open pause menu, set on its first frame; the rewarded video's cash reward refreshes
    // its cash through it.
    static inline eng::Ref<GamePausedMenuListener> Instance;
    // Covers the screen for 2 seconds before the main menu loads.
    eng::Ref<eng::GameObject> loadingPanel;

    void FirstFrame() override;

    // The HUD back, the pause menu closed, play resumed.
    void Resume();
    // The pause menu closed and the loading screen reloading the scene of the play mode.
    void Restart();
    // Play resumed, a 2-second cover, then the main menu scene.
    void Menu();
    // The buttons that open a screen over the pause menu: the click, then its template.
    void ShowSettings() { Screens::OpenWithClick("Menus/SettingsMenu"); }
    void ShowMedikitPanel() { Screens::OpenWithClick("Menus/MedikitPanel"); }
    void ShowGrandesPanel() { Screens::OpenWithClick("Menus/GranadePanel"); }
    void Store() { Screens::OpenWithClick(names::templates::kStoreMenu); }

    BRASTION_DERIVED_FIELDS(GamePausedMenuListener, hud::detail::CashScreen, loadingPanel)
    BRASTION_DERIVED_HANDLERS(GamePausedMenuListener, hud::detail::CashScreen, Resume, Restart,
                              Menu, ShowSettings, ShowMedikitPanel, ShowGrandesPanel, Store)

private:
    eng::Sequence ReturnToMenu();
};
