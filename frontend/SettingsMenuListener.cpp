/*
 * Shows the volume and graphics quality in use and applies changes as they are made. The quality
 * buttons are not held as fields: they are recognised by the call in their click actions, and
 * their labels are recoloured from the level in use, on opening and after each accepted change.
 */
#include "frontend/SettingsMenuListener.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/version.h"
#include "engine/world.h"
#include "state/AudioManager.h"
#include "state/Screens.h"

BRASTION_COMPONENT(SettingsMenuListener)

namespace {
constexpr eng::Color kInUse{1, 0.84f, 0.3f, 1};
constexpr eng::Color kOther{1, 1, 1, 1};
// Must match the handler's name as the buttons' actions spell it; if only one is renamed, no label
// is marked.
constexpr std::string_view kSetQuality = "SettingsMenuListener.SetQuality";
}  // namespace

void SettingsMenuListener::FirstFrame() {
    if (AudioManager* m = AudioManager::Instance.get())
        if (auto* slider = gameObject().GetComponentInChildren<eng::Slider>(true))
            slider->value = m->masterVolume();
    MarkQuality();
    if (eng::GameObject* label = versionLabel.get())
        if (eng::Text* text = eng::FirstTextInHierarchy(*label))
            text->text = "v" + std::string(eng::GameVersion());
}

void SettingsMenuListener::MarkQuality() {
    for (eng::Button* b : gameObject().GetComponentsInChildren<eng::Button>(true))
        for (const eng::ButtonAction& a : b->onClick) {
            // The pointer is null when the action's argument is not an int, so such actions are
            // passed over.
            const int* level = std::get_if<int>(&a.arg);
            if (a.call != kSetQuality || !level) continue;
            if (eng::Text* label = eng::FirstTextInHierarchy(b->gameObject()))
                label->color = *level == qualityLevel() ? kInUse : kOther;
        }
}

void SettingsMenuListener::SetQuality(int qualityIndex) {
    // A refused index returns before the marking, so the gold label stays on the level still in
    // use.
    if (!eng::QualitySettings::SetLevel(qualityIndex)) {
        eng::Log::Warning("no graphics quality level " + std::to_string(qualityIndex));
        return;
    }
    eng::Log::Info("graphics quality " + std::to_string(qualityIndex));
    MarkQuality();
}

void SettingsMenuListener::SetVolume(float volume) {
    if (AudioManager* m = AudioManager::Instance.get())
        m->SetMasterVolume(volume);
    else
        eng::Log::Warning("no sound registry to set the volume of");
}

void SettingsMenuListener::Close() {
    // The panel also closes from the pause menu, with play stopped.
    Screens::CloseAfterBack(*this, [this] { CloseAfterWait(); });
}

void SettingsMenuListener::CloseAfterWait() {
    eng::Destroy(eng::FindWithTag("SettingsMenu"));
}
