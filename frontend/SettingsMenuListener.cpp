#include "frontend/SettingsMenuListener.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/world.h"
#include "state/AudioManager.h"

BRASTION_COMPONENT(SettingsMenuListener)

void SettingsMenuListener::SetQuality(int qualityIndex) {
    if (!eng::QualitySettings::SetLevel(qualityIndex)) {
        eng::Log::Warning("no graphics quality level " + std::to_string(qualityIndex));
        return;
    }
    eng::Log::Info("graphics quality " + std::to_string(qualityIndex));
}

void SettingsMenuListener::SetVolume(float volume) {
    if (AudioManager* m = AudioManager::Instance.get())
        m->SetMasterVolume(volume);
    else
        eng::Log::Warning("no sound registry to set the volume of");
}

void SettingsMenuListener::Close() {
    AudioManager::PlayNamed("back");
    StartSequence(CloseSequence());
}

eng::Sequence SettingsMenuListener::CloseSequence() {
    co_await eng::RealSeconds(0.3);
    CloseAfterWait();
}

void SettingsMenuListener::CloseAfterWait() {
    eng::Destroy(eng::FindWithTag("SettingsMenu"));
}
