#include "mission/SessionController.h"

#include "mission/PlayerRig.h"

void SessionController::FailMenu() {
    // The player dies once; a hostage lost at the same time, or a second report, does not open
    // a second fail screen.
    if (failStarted_) return;
    failStarted_ = true;
    PlayerRig::RemoveGunAndModels();
    if (Player) Player->SetActive(false);
    StartSequence(Fail());
}

void SessionController::HideEveryThing() {
    if (hudMenu && hudMenu->activeSelf()) hudMenu->SetActive(false);
}

void SessionController::ShowEveryThing() {
    if (hudMenu && !hudMenu->activeSelf()) hudMenu->SetActive(true);
}
