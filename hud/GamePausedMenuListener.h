// The pause menu ("Menus/GamePauseMenu", root tagged "PausedMenu"), opened by the HUD's pause
// flow with play stopped: the cash, resume, restart, back to the main menu, settings, the two
// shops and the store hub.
#pragma once

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"

class GamePausedMenuListener : public eng::Component {
public:
    eng::Ref<eng::Text> cash;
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
    void ShowSettings();
    void ShowMedikitPanel();
    void ShowGrandesPanel();
    void Store();
    // Shows "TotalCash" in `cash`.
    void UpdateCashStatus();

    BRASTION_FIELDS(GamePausedMenuListener, cash, loadingPanel)
    BRASTION_HANDLERS(GamePausedMenuListener, Resume, Restart, Menu, ShowSettings, ShowMedikitPanel,
                      ShowGrandesPanel, Store, UpdateCashStatus)

private:
    eng::Sequence ReturnToMenu();
};
