#include "mission/LevelFailMenuScript.h"

#include "engine/registry.h"
#include "engine/world.h"
#include "platform/SceneLoader.h"
#include "state/Constants.h"

BRASTION_COMPONENT(LevelFailMenuScript)

void LevelFailMenuScript::Restart() {
    eng::Destroy(eng::FindWithTag("FailedMenu"));
    eng::Instantiate("Menus/Loading");
}

void LevelFailMenuScript::Menu() {
    StartSequence(MenuDelay());
    Constants::sceneToLoad = 0;
    Constants::firstTime = false;
}

eng::Sequence LevelFailMenuScript::MenuDelay() {
    if (loadingPanel) loadingPanel->SetActive(true);
    co_await eng::Seconds(2);
    if (loadingPanel) loadingPanel->SetActive(false);
    plat::SceneLoader::LoadFrom(*this, "MainMenu");
}

void LevelFailMenuScript::ShowStore() {
    eng::Instantiate("Menus/StoreMenu");
}
