/*
 * Leaves an end screen either by replacing its root with the loading template or by a timed return
 * to the main menu.
 */
#include "mission/detail/EndScreen.h"

#include "engine/world.h"
#include "platform/SceneLoader.h"
#include "state/Constants.h"
#include "state/Names.h"

namespace mission::detail {

void EndScreen::Restart() {
    eng::Destroy(eng::FindWithTag(rootTag_));
    eng::Instantiate(names::templates::kLoading);
}

void EndScreen::Menu() {
    StartSequence(MenuDelay());
    // The mode is reset without waiting for the sequence, whose scene load comes only after its
    // two-second wait.
    Constants::sceneToLoad = 0;
    Constants::firstTime = false;
}

eng::Sequence EndScreen::MenuDelay() {
    if (loadingPanel) loadingPanel->SetActive(true);
    co_await eng::Seconds(2);
    if (loadingPanel) loadingPanel->SetActive(false);
    plat::SceneLoader::LoadFrom(*this, "MainMenu");
}

}  // namespace mission::detail
