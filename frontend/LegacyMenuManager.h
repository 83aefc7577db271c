// The panel switcher of the legacy menu template that carries the level grid: shows one of its
// panels at a time, and loads the legacy gameplay scene behind a loading panel.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"

class LegacyMenuManager : public eng::Component {
public:
    eng::Ref<eng::GameObject> menuPanel;
    eng::Ref<eng::GameObject> loadingPanel;
    // Every other panel of the menu, hidden when one of the two above is shown.
    std::vector<eng::Ref<eng::GameObject>> otherPanels;
    std::string gameplayScene = "GamePlay";
    float loadDelay = 4;  // seconds (scaled) the loading panel shows before the load

    BRASTION_FIELDS(LegacyMenuManager, menuPanel, loadingPanel, otherPanels, gameplayScene,
                    loadDelay)
    BRASTION_HANDLERS(LegacyMenuManager, ShowMenuPanel, LoadAfterCover)

    // Hides the other panels, shows the menu panel and resumes play.
    void ShowMenuPanel();
    // Shows the loading panel and, `loadDelay` later, loads `gameplayScene`.
    void LoadAfterCover();
    void LoadGameplay();

private:
    void ShowOnly(const eng::Ref<eng::GameObject>& panel);
};
