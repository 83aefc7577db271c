/*
 * Runs the panel's two buttons: one starts a message timed in real seconds, the other resumes play
 * and destroys the panel found by its tag.
 */
#include "hud/OtherOptionsListner.h"

#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "state/AudioManager.h"

BRASTION_COMPONENT(OtherOptionsListner)

void OtherOptionsListner::NoAds() {
    StartSequence(ShowDialogue(kNoAd));
}

eng::Sequence OtherOptionsListner::ShowDialogue(std::string msg) {
    // The panel is only ever open with play stopped.
    return eng::ShowMessage(dialogPanel, std::move(msg), 2.5, eng::MessageClock::Real);
}

void OtherOptionsListner::CloseOtherOptions() {
    AudioManager::PlayNamed("back");
    // Outside the panel check, so play resumes even when no tagged panel is found.
    eng::Time::SetTimeScale(1);
    if (eng::GameObject* panel = eng::FindWithTag("OtherOptionsPanel")) eng::Destroy(panel);
}
