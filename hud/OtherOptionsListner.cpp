#include "hud/OtherOptionsListner.h"

#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "frontend/AudioManager.h"

BRASTION_COMPONENT(OtherOptionsListner)

void OtherOptionsListner::NoAds() {
    StartSequence(ShowDialogue(kNoAd));
}

eng::Sequence OtherOptionsListner::ShowDialogue(std::string msg) {
    if (eng::GameObject* panel = dialogPanel.get()) {
        panel->SetActive(true);
        if (eng::Text* text = eng::FirstTextInHierarchy(*panel)) text->text = msg;
    }
    co_await eng::RealSeconds(2.5);
    if (eng::GameObject* panel = dialogPanel.get()) panel->SetActive(false);
}

void OtherOptionsListner::CloseOtherOptions() {
    AudioManager::PlayNamed("back");
    eng::Time::SetTimeScale(1);
    if (eng::GameObject* panel = eng::FindWithTag("OtherOptionsPanel")) eng::Destroy(panel);
}
