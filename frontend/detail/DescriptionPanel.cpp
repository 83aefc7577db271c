/*
 * Shows the chosen entry's text each time the panel is enabled, and the weapons once on its first
 * frame.
 */
#include "frontend/detail/DescriptionPanel.h"

#include "engine/log.h"
#include "engine/math.h"
#include "frontend/BriefingWeapons.h"

namespace frontend::detail {

void DescriptionPanel::Enabled() {
    BriefingWeapons::Normalise(primaryWeapon_, secondaryWeapon_);
    // Choices count from 1 and texts from 0: choice 1 reads index 0, while choice 0 gives -1 and
    // only logs the warning.
    currentChapter_ = eng::SaturatingAdd(selected_, -1);  // the session may hold any int
    if (currentChapter_ >= 0 && static_cast<size_t>(currentChapter_) < texts_.size()) {
        if (descriptionText) descriptionText->text = texts_[static_cast<size_t>(currentChapter_)];
    } else {
        eng::Log::Warning(std::string("no description for ") + what_ + " " +
                          std::to_string(selected_));
    }
}

void DescriptionPanel::FirstFrame() {
    BriefingWeapons::Show(primaryImage.get(), secondaryImage.get(), primaryWeaponText.get(),
                          secondaryWeaponText.get());
}

}  // namespace frontend::detail
