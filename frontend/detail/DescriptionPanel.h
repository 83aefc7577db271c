// What the mode and the chapter description panels share: the text of the chosen entry, and the
// stored primary and secondary weapons as they were when the panel first ran.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ui.h"

namespace frontend::detail {

class DescriptionPanel : public eng::Component {
public:
    eng::Ref<eng::Image> primaryImage;
    eng::Ref<eng::Image> secondaryImage;
    eng::Ref<eng::Text> bonusCashText;  // part of the panel's layout; no entry has a bonus
    eng::Ref<eng::Text> descriptionText;
    eng::Ref<eng::Text> primaryWeaponText;
    eng::Ref<eng::Text> secondaryWeaponText;

    BRASTION_FIELDS(DescriptionPanel, primaryImage, secondaryImage, bonusCashText, descriptionText,
                    primaryWeaponText, secondaryWeaponText)
    // A freshly opened selection menu starts on the first entry.
    void Created() override { selected_ = 1; }
    // Fills the text; the selection menu calls it again to refresh a panel already shown.
    void Enabled() override;
    void FirstFrame() override;

    // The entry shown, from 0.
    int currentChapter() const { return currentChapter_; }

protected:
    // `selected` is the session's choice (from 1), `texts` the entries' texts, `what` the name
    // of an entry in the warning for one without a text.
    DescriptionPanel(int& selected, const std::vector<std::string>& texts, const char* what)
        : selected_(selected), texts_(texts), what_(what) {}

private:
    int& selected_;
    const std::vector<std::string>& texts_;
    const char* what_;
    int currentChapter_ = 0;
    int primaryWeapon_ = 0;
    int secondaryWeapon_ = 0;
};

}  // namespace frontend::detail
