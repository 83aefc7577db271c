// The settings panel ("Menus/SettingsMenu", root tagged "SettingsMenu"), opened from the main menu
// and from the pause menu: graphics quality and master volume. Neither is stored.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render.h"

class SettingsMenuListener : public eng::Component {
public:
    static constexpr int kQualityLevels = eng::QualitySettings::kLevels;  // low, medium, high

    std::string audioMixer;                  // the mixer the panel belongs to; part of the layout
    eng::Ref<eng::GameObject> versionLabel;  // in the corner: the game's version

    BRASTION_FIELDS(SettingsMenuListener, audioMixer, versionLabel)
    BRASTION_HANDLERS(SettingsMenuListener, SetQuality, SetVolume, Close, CloseAfterWait)

    // Opens on the settings in use: the volume slider where the volume was last set and the
    // quality level in use marked among the quality buttons; the version in its corner.
    void FirstFrame() override;

    void SetQuality(int qualityIndex);
    void SetVolume(float volume);
    void Close();
    void CloseAfterWait();

    // The graphics-quality level in use, 0 (low) to kQualityLevels - 1 (high).
    static int qualityLevel() { return eng::QualitySettings::level(); }

private:
    // The label of the quality button in use turns gold, the others white.
    void MarkQuality();
};
