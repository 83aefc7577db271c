/*
 * Keeps the HUD's grenade and medikit buttons in step with the stored counts and runs its timed
 * flows: healing, pausing, and failing the mission when a hostage dies. Game hooks and the
 * application's background event reach the current HUD through `Instance`. The timed flows run on
 * a separate object because pausing hides the play screen while its sequence is still under way.
 * They hold a reference to the HUD and check it after waiting, as it may be gone by then.
 */
#include "hud/HudMenuListener.h"

#include <string>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "hud/PlaySession.h"
#include "hud/kv_AdsController.h"
#include "platform/WeaponSet.h"
#include "platform/hooks.h"
#include "state/AudioManager.h"
#include "state/Constants.h"
#include "state/Names.h"

BRASTION_COMPONENT(HudMenuListener)

namespace {

constexpr const char* kGranades = names::keys::kTotalGranades;
constexpr const char* kMedikits = names::keys::kTotalMedikits;
constexpr double kDialogueSeconds = 2;
constexpr double kPauseCover = 1.5;

// Initialising this constant is what adds the start hook; its value is not read.
[[maybe_unused]] const bool kRegistered =
    eng::Runtime::AddStartHook(&HudMenuListener::RegisterHooks);

// Owns the HUD's sequences outside the HUD root; see the header.
class HudSequences : public eng::Component {};

}  // namespace

// The hooks capture no HUD and look up `Instance` at each call, so they stay valid when a scene
// change replaces the HUD.
void HudMenuListener::RegisterHooks() {
    plat::GameHooks& hooks = plat::Hooks();
    hooks.grenadeThrow.Set("hud", [] {
        if (HudMenuListener* hud = Instance.get()) hud->ConsumeAndUpdateGranadesStatus();
    });
    hooks.hostageDeath.Set("hud", [] {
        if (HudMenuListener* hud = Instance.get())
            hud->ShowDialogAndFail();
        else
            eng::Log::Warning("a hostage died with no HUD to fail the mission");
    });
    eng::Application::SetLifecycleListener("hud", [](bool background) {
        if (background) PauseForBackground();
    });
}

void HudMenuListener::PauseForBackground() {
    HudMenuListener* hud = Instance.get();
    // A pause already under its cover has the time scale at 1 and no menu yet, so only `pausing_`
    // tells that it is running.
    if (!hud || !hud->isActiveAndEnabled() || hud->pausing_) return;
    // Stopped play means a panel or the pause menu already holds the game, and a second menu must
    // not open on top.
    if (eng::Time::timeScale() <= 0 || eng::FindWithTag(names::tags::kPausedMenu)) return;
    hud->PauseGame();
}

// ---- first frame ----

void HudMenuListener::FirstFrame() {
    Instance = this;
    if (eng::GameObject* flash = healEffect.get()) {
        flash->SetActive(false);
        // The fade works on the image of its own object.
        healEffectComponent = flash->GetComponent<plat::ScreenFade>();
    }
    player = eng::FindWithTag("Player");
    playerHealth = player ? player->GetComponent<plat::PlayerBody>() : nullptr;
    BuyAndUpdateGranadesStatus();
    BuyAndUpdateMedikitStatus();
}

// The sequence host is a separate object, so it has to be destroyed explicitly along with the HUD.
void HudMenuListener::Destroyed() {
    if (eng::Component* r = runner_.get()) eng::Destroy(&r->gameObject());
}

// The host is made on first use and shared by later sequences; if it has been destroyed, the next
// call makes another.
eng::Component& HudMenuListener::Runner() {
    if (eng::Component* r = runner_.get()) return *r;
    eng::GameObject* host = eng::World::Get().CreateObject("HUD Sequences");
    runner_ = host->AddComponent<HudSequences>();
    return *runner_.get();
}

// ---- the consumables ----

void HudMenuListener::RefreshPair(const char* key, eng::GameObject* use, eng::GameObject* buy,
                                  eng::Text* text) {
    // A count of 3 shows the use button with "3"; zero or a negative count shows the buy button
    // instead.
    const int count = eng::ProgressStore::Get().GetInt(key);
    if (count <= 0) {
        // The count text keeps what it showed.
        if (use) use->SetActive(false);
        if (buy) buy->SetActive(true);
        return;
    }
    if (buy) buy->SetActive(false);
    if (use) use->SetActive(true);
    if (text) text->text = std::to_string(count);
}

void HudMenuListener::BuyAndUpdateGranadesStatus() {
    RefreshPair(kGranades, useGrenadeBtn.get(), buyGrenadeBtn.get(), granadesLeftText.get());
}

void HudMenuListener::BuyAndUpdateMedikitStatus() {
    RefreshPair(kMedikits, useMedikitBtn.get(), buyMedikitBtn.get(), medikitsLeftText.get());
}

// Only starts the throw. The stored count goes down later, when the grenade hook calls
// `ConsumeAndUpdateGranadesStatus`, so a throw that never reaches the hook costs nothing.
void HudMenuListener::ThrowGranade() {
    plat::WeaponSet* weapons = plat::WeaponSet::Find();
    if (!weapons) {
        eng::Log::Warning("use grenade: no weapon set");
        return;
    }
    weapons->BeginGrenadeThrow();
}

void HudMenuListener::ConsumeAndUpdateGranadesStatus() {
    auto& store = eng::ProgressStore::Get();
    const int count = store.GetInt(kGranades);
    if (count <= 0) return;
    store.SetInt(kGranades, count - 1);
    BuyAndUpdateGranadesStatus();
}

void HudMenuListener::ConsumeAndUpdateMedikitStatus() {
    auto& store = eng::ProgressStore::Get();
    const int count = store.GetInt(kMedikits);
    if (count <= 0) return;
    // A medikit would heal nothing at full health: it is kept, and the player is told why.
    plat::PlayerBody* body = player ? player->GetComponent<plat::PlayerBody>() : nullptr;
    if (body && body->hitPoints >= body->maxHitPoints) {
        eng::Log::Info(std::string("message: ") + kHealthFull);
        Runner().StartSequence(ShowDialogue(kHealthFull, {}));
        return;
    }
    // The medikit is paid for at once but heals after 0.5 + 0.75 = 1.25 seconds: a count of 2
    // shows 1 while the health is still unchanged.
    Runner().StartSequence(Heal(this));
    store.SetInt(kMedikits, count - 1);
    BuyAndUpdateMedikitStatus();
}

eng::Sequence HudMenuListener::Heal(eng::Ref<HudMenuListener> self) {
    co_await eng::Seconds(0.5);
    AudioManager::PlayNamed("healthup");
    co_await eng::Seconds(0.75);
    if (!self) co_return;
    // This copy lets the flash be switched off after the last wait even if the HUD has been
    // destroyed meanwhile.
    eng::Ref<eng::GameObject> flash = self->healEffect;
    if (flash) flash->SetActive(true);
    if (plat::ScreenFade* fade = self->healEffectComponent.get())
        fade->FadeIn(eng::Color{1, 1, 1, 1}, 2);
    plat::PlayerBody* body =
        self->player ? self->player->GetComponent<plat::PlayerBody>() : nullptr;
    if (body)
        body->Heal(kHealAmount, false);
    else
        eng::Log::Warning("medikit: no player body to heal");
    co_await eng::Seconds(1);
    if (flash) flash->SetActive(false);
}

// ---- the pause flow ----

void HudMenuListener::PauseGame() {
    if (pausing_) return;
    // Set before the sequence starts and cleared at its end, so repeated presses during the
    // 1.5-second cover open one menu.
    pausing_ = true;
    eng::Time::SetTimeScale(1);
    if (kv_AdsController* ads = kv_AdsController::Instance()) ads->ShowInterstitial();
    Runner().StartSequence(Pause(this));
}

eng::Sequence HudMenuListener::Pause(eng::Ref<HudMenuListener> self) {
    if (PlaySession* session = PlaySession::ForMode(Constants::sceneToLoad))
        if (eng::GameObject* cover = session->CoverPanel()) cover->SetActive(true);
    co_await eng::Seconds(kPauseCover);
    // The session is looked up again because the one found before the wait may no longer exist.
    if (PlaySession* session = PlaySession::ForMode(Constants::sceneToLoad)) {
        if (eng::GameObject* cover = session->CoverPanel()) cover->SetActive(false);
        session->HideEveryThing();
    }
    eng::Instantiate("Menus/GamePauseMenu");
    eng::Time::SetTimeScale(0);
    // Cleared only once the menu exists and time is stopped, so the background pause finds one of
    // its reasons to refuse at every stage.
    if (HudMenuListener* hud = self.get()) hud->pausing_ = false;
}

// ---- panels over the game ----

void HudMenuListener::ShowGranadesMenu() {
    eng::Time::SetTimeScale(0);
    eng::Instantiate("Menus/GranadePanel");
}

void HudMenuListener::ShowMedikitMenu() {
    eng::Time::SetTimeScale(0);
    eng::Instantiate("Menus/MedikitPanel");
}

void HudMenuListener::MoreOptions() {
    AudioManager::PlayNamed("buttonclick");
    eng::Time::SetTimeScale(0);
    eng::Instantiate("Menus/OtherOptions");
}

void HudMenuListener::WatchVideoButton() {
}

// Play resumes even when no panel is given.
void HudMenuListener::CloseDialogPanel(eng::GameObject* storyPaneltoclose) {
    if (storyPaneltoclose) storyPaneltoclose->SetActive(false);
    eng::Time::SetTimeScale(1);
}

// ---- messages ----

eng::Sequence HudMenuListener::ShowDialogue(std::string msg, std::function<void()> func) {
    // The message counts scaled time, unlike the shops' messages, which must time out while play
    // is stopped.
    return eng::ShowMessage(dialogPanel, std::move(msg), kDialogueSeconds,
                            eng::MessageClock::Scaled, std::move(func));
}

void HudMenuListener::ShowDialogAndFail() {
    eng::Ref<HudMenuListener> self(this);
    // The mission fails only after the 2-second message, and only if this HUD still exists then.
    Runner().StartSequence(ShowDialogue(kHostageKilled, [self] {
        if (HudMenuListener* hud = self.get()) hud->Fail();
    }));
}

// The session is taken from the object tagged "GameManager", not by play mode as in the pause
// flow; without that object or its session nothing happens.
void HudMenuListener::Fail() {
    eng::GameObject* manager = eng::FindWithTag("GameManager");
    if (!manager) return;
    if (PlaySession* session = manager->GetComponent<PlaySession>()) session->FailMenu();
}
