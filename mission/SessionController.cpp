/*
 * Carries out the steps the play controllers share, from fitting the screen to ending an attempt.
 * ShowEnvironmentAndFindHud looks up the HUD root that HideEveryThing and ShowEveryThing switch,
 * and ArmPlayer looks up the body that FailMenu switches off, so those lookups come first in play.
 * The fail's timing is left to the derived controller's Fail sequence.
 */
#include "mission/SessionController.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/world.h"
#include "mission/PlayerRig.h"
#include "state/AudioManager.h"
#include "state/Names.h"

namespace {
constexpr float kAspect = 1.7777778f;
}  // namespace

void SessionController::FailMenu() {
    // The player dies once; a hostage lost at the same time, or a second report, does not open
    // a second fail screen.
    if (failStarted_) return;
    // Set before the steps below, so that a report arriving while they run already finds the fail
    // under way.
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

void SessionController::FitScreen() {
    eng::Screen::SetResolution(xx, yy, true);
    if (Cam) Cam->aspect = kAspect;
}

void SessionController::SetMusicVolume(float volume, const char* mode) {
    if (AudioManager* sounds = AudioManager::Instance.get())
        sounds->SetBgMusicVolume("mainmenu", volume);
    else
        eng::Log::Warning(std::string("no sound registry: the ") + mode +
                          " music volume stays as it is");
}

void SessionController::ShowEnvironmentAndFindHud() {
    if (Environment) Environment->SetActive(true);
    hudMenu = eng::FindWithTag(names::tags::kHudMenu);
}

void SessionController::ArmPlayer() {
    Player = eng::FindWithTag(names::tags::kPlayer);
    PlayerRig::ArmFromStore();
}

void SessionController::FindWeaponImage() {
    // Without a tagged object the reference keeps its earlier value.
    if (eng::GameObject* icon = eng::FindWithTag(names::tags::kWeaponImage))
        hudMenuWeaponImage = icon->GetComponent<eng::Image>();
}
