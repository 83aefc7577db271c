#include "hud/GamePausedMenuListener.h"

#include <string>

#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"
#include "hud/PlaySession.h"
#include "platform/SceneLoader.h"
#include "state/AudioManager.h"
#include "state/Constants.h"
#include "state/Names.h"

BRASTION_COMPONENT(GamePausedMenuListener)

void GamePausedMenuListener::FirstFrame() {
    Instance = this;
    CashScreen::FirstFrame();
}

void GamePausedMenuListener::Resume() {
    if (PlaySession* session = PlaySession::ForMode(Constants::sceneToLoad))
        session->ShowEveryThing();
    if (eng::GameObject* menu = eng::FindWithTag(names::tags::kPausedMenu)) eng::Destroy(menu);
    eng::Time::SetTimeScale(1);
}

void GamePausedMenuListener::Restart() {
    if (eng::GameObject* menu = eng::FindWithTag(names::tags::kPausedMenu)) eng::Destroy(menu);
    // Play stays stopped; the reloaded scene's player body resumes it on its first frame.
    eng::Instantiate(names::templates::kLoading);
}

void GamePausedMenuListener::Menu() {
    eng::Time::SetTimeScale(1);
    StartSequence(ReturnToMenu());
    Constants::sceneToLoad = 0;
    // The menu scene opens on the main menu, as from the end screens: a mission begun by an end
    // screen's next button left the mode-selection menu as the first screen.
    Constants::firstTime = false;
}

eng::Sequence GamePausedMenuListener::ReturnToMenu() {
    if (eng::GameObject* panel = loadingPanel.get()) panel->SetActive(true);
    co_await eng::Seconds(2);
    if (eng::GameObject* panel = loadingPanel.get()) panel->SetActive(false);
    plat::SceneLoader::LoadFrom(*this, "MainMenu");
}
