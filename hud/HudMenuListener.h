// The in-play HUD of both gameplay scenes: the grenade and medikit button pairs kept in step
// with the stored counts, the medikit's timed heal with its sound and screen flash, the pause
// flow (an interstitial behind a cover panel, then the pause menu with play stopped), the HUD
// message panel, and the shops and the other-options panel opened over the running game. The
// shops, the wave sequencer and the shooter framework's hooks reach it through `Instance`.
//
// The session controllers hide the HUD root (the object tagged "HudMenu") for the pause menu and
// the end screens. The heal, pause and hostage-message sequences therefore run on a companion
// object outside the root, so that hiding the HUD neither cuts a heal short nor lets a pause
// cancel a hostage's failure; the waits stay in scaled time and halt while play is stopped.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/ui.h"
#include "platform/PlayerBody.h"
#include "platform/ScreenFade.h"

class HudMenuListener : public eng::Component {
public:
    // The HUD of the running gameplay scene, set on its first frame.
    static inline eng::Ref<HudMenuListener> Instance;

    // The first object tagged "Player" and its body; found on the first frame.
    eng::Ref<eng::GameObject> player;
    eng::Ref<plat::PlayerBody> playerHealth;
    eng::Ref<eng::Text> granadesLeftText;
    eng::Ref<eng::Text> medikitsLeftText;
    // The message panel; its first text receives the message. Inactive except while one shows.
    eng::Ref<eng::GameObject> dialogPanel;
    eng::Ref<eng::GameObject> buyGrenadeBtn;
    eng::Ref<eng::GameObject> useGrenadeBtn;
    eng::Ref<eng::GameObject> buyMedikitBtn;
    eng::Ref<eng::GameObject> useMedikitBtn;
    eng::Ref<eng::GameObject> moreOptionsButton;
    // The full-screen heal flash and its fade; inactive except during the heal.
    eng::Ref<eng::GameObject> healEffect;
    eng::Ref<plat::ScreenFade> healEffectComponent;

    static constexpr float kHealAmount = 30;
    static constexpr const char* kHostageKilled = "A Hostage has been Killed";
    static constexpr const char* kHealthFull = "Health is full: medikit kept";

    void FirstFrame() override;
    void Destroyed() override;

    // The pause flow: interstitial, 1.5 s cover, HUD hidden, pause menu with play stopped.
    void PauseGame();
    // Stop play and open the grenade / medikit shop.
    void ShowGranadesMenu();
    void ShowMedikitMenu();
    // The use-grenade button: the weapon set begins an off-hand throw, whose start takes the
    // grenade through ConsumeAndUpdateGranadesStatus.
    void ThrowGranade();
    // The grenade-throw hook: one grenade less in the store, the pair refreshed.
    void ConsumeAndUpdateGranadesStatus();
    void BuyAndUpdateGranadesStatus();
    // The use-medikit button: the heal sequence, one medikit less, the pair refreshed. At full
    // health the medikit is kept and the message panel says so.
    void ConsumeAndUpdateMedikitStatus();
    void BuyAndUpdateMedikitStatus();
    // The message sequence for `msg` (2 s of scaled time, then `func` when given); the caller
    // starts it. It holds only references, so it may run on any component.
    eng::Sequence ShowDialogue(std::string msg, std::function<void()> func);
    // The hostage-death hook: "A Hostage has been Killed", then Fail.
    void ShowDialogAndFail();
    // The mission fail flow of the controller tagged "GameManager".
    void Fail();
    // A close button of an in-play panel: hides that panel and resumes play.
    void CloseDialogPanel(eng::GameObject* storyPaneltoclose);
    void MoreOptions();
    // The watch-video button does nothing on the HUD.
    void WatchVideoButton();

    // Fills the platform's grenade-throw and hostage-death hooks and listens for the app going
    // to the background.
    static void RegisterHooks();
    // The app went to the background: running play pauses through the pause flow, so that the
    // player comes back to the pause menu. Play already stopped (a panel open, a pause under
    // way) or a hidden HUD (the end screens) is left as it is.
    static void PauseForBackground();

    BRASTION_FIELDS(HudMenuListener, player, playerHealth, granadesLeftText, medikitsLeftText,
                    dialogPanel, buyGrenadeBtn, useGrenadeBtn, buyMedikitBtn, useMedikitBtn,
                    moreOptionsButton, healEffect, healEffectComponent)
    BRASTION_HANDLERS(HudMenuListener, PauseGame, ShowGranadesMenu, ShowMedikitMenu, ThrowGranade,
                      ConsumeAndUpdateGranadesStatus, BuyAndUpdateGranadesStatus,
                      ConsumeAndUpdateMedikitStatus, BuyAndUpdateMedikitStatus, ShowDialogAndFail,
                      Fail, CloseDialogPanel, MoreOptions, WatchVideoButton)

private:
    // The companion object the HUD's own sequences run on (made on first use).
    eng::Component& Runner();
    void RefreshPair(const char* key, eng::GameObject* use, eng::GameObject* buy, eng::Text* text);
    static eng::Sequence Heal(eng::Ref<HudMenuListener> self);
    static eng::Sequence Pause(eng::Ref<HudMenuListener> self);

    eng::Ref<eng::Component> runner_;
    // A pause under way: a second press before the pause menu opens does not open a second one.
    bool pausing_ = false;
};
