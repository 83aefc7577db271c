// The mode description inside the selection menu: the text of the chosen mode and the stored
// primary and secondary weapons as they were when the panel first ran.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ui.h"

class ModeDescription : public eng::Component {
public:
    static inline eng::Ref<ModeDescription> Instance;

    eng::Ref<eng::Text> bonusCashText;  // part of the panel's layout; modes have no bonus
    eng::Ref<eng::Text> descriptionText;
    eng::Ref<eng::Image> primaryImage;
    eng::Ref<eng::Image> secondaryImage;
    eng::Ref<eng::Text> primaryWeaponText;
    eng::Ref<eng::Text> secondaryWeaponText;

    BRASTION_FIELDS(ModeDescription, bonusCashText, descriptionText, primaryImage, secondaryImage,
                    primaryWeaponText, secondaryWeaponText)
    // A freshly opened selection menu starts on the first mode.
    void Created() override;
    // Fills the text; the selection menu calls it again to refresh a panel already shown.
    void Enabled() override;
    void FirstFrame() override;

    int currentChapter() const { return currentChapter_; }

private:
    static const std::vector<std::string> kDescription;

    int currentChapter_ = 0;
    int primaryWeapon_ = 0;
    int secondaryWeapon_ = 0;
};
