/*
 * Seeds the cash balance on a first run, shows it, and answers the menu's buttons and the back
 * key. Some buttons replace the menu with another screen, others lay one over it; the inventory
 * button takes the same path as play.
 */
#include "frontend/MainMenuListener.h"

#include "engine/application.h"
#include "engine/input.h"
#include "engine/progress_store.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "frontend/StoreListing.h"
#include "hud/BackKeyCloser.h"
#include "hud/kv_AdsController.h"
#include "state/AudioManager.h"
#include "state/Cash.h"
#include "state/Names.h"

BRASTION_COMPONENT(MainMenuListener)

namespace {
constexpr int kFirstRunCash = 3000;
}

void MainMenuListener::FirstFrame() {
    auto& store = eng::ProgressStore::Get();
    // The test is for the key and not its value, so a player who has spent down to 0 does not get
    // the 3000 again.
    if (!store.HasKey(names::keys::kTotalCash))
        store.SetInt(names::keys::kTotalCash, kFirstRunCash);
    UpdateCashStatus();
}

void MainMenuListener::Frame() {
    // A panel open over the menu takes the key (it closes); the quit dialogue opens once, and
    // the key then closes it again rather than stacking another.
    if (eng::Input::BackKeyDown() && !BackKeyCloser::AnyOpen()) eng::Instantiate("Menus/QuitMenu");
}

void MainMenuListener::Play() {
    AudioManager::PlayNamed("buttonclick");
    eng::Destroy(eng::FindWithTag(names::tags::kMainMenu));
    eng::Instantiate("Menus/Inventory");
}

void MainMenuListener::Inventory() {
    Play();
}

void MainMenuListener::RateUs() {
    AudioManager::PlayNamed("buttonclick");
    StoreListing::Open(eng::Application::identifier());
}

void MainMenuListener::Yes() {
    eng::Application::Quit();
}

void MainMenuListener::No() {
    // The panel is hidden, not destroyed, so it can be shown again; without one the button does
    // nothing.
    if (ExitPanel) ExitPanel->SetActive(false);
}

void MainMenuListener::ShowAd() {
    if (kv_AdsController* ads = kv_AdsController::Instance()) ads->ShowInterstitial();
}

void MainMenuListener::UpdateCashStatus() {
    Cash::Show(totalCash.get());
}
