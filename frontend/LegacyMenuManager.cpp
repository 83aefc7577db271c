#include "frontend/LegacyMenuManager.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"

BRASTION_COMPONENT(LegacyMenuManager)

void LegacyMenuManager::ShowOnly(const eng::Ref<eng::GameObject>& panel) {
    for (auto& p : otherPanels)
        if (p && !(p == panel)) p->SetActive(false);
    if (!(menuPanel == panel) && menuPanel) menuPanel->SetActive(false);
    if (!(loadingPanel == panel) && loadingPanel) loadingPanel->SetActive(false);
    if (panel) panel->SetActive(true);
}

void LegacyMenuManager::ShowMenuPanel() {
    CancelInvokes();
    ShowOnly(menuPanel);
    eng::Time::SetTimeScale(1);
}

void LegacyMenuManager::LoadAfterCover() {
    ShowOnly(loadingPanel);
    CancelInvokes();
    Invoke(&LegacyMenuManager::LoadGameplay, loadDelay);
}

void LegacyMenuManager::LoadGameplay() {
    // The load happens in the background at the end of the frame. A scene that is not in the
    // scene list is refused and logged by the world; the player gets the menu back.
    if (!eng::World::Get().RequestLoadScene(gameplayScene)) ShowMenuPanel();
}
