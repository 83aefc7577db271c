// The mode description inside the selection menu: the text of the chosen mode and the stored
// primary and secondary weapons as they were when the panel first ran.
#pragma once

#include <string>
#include <vector>

#include "state/detail/DescriptionPanel.h"

class ModeDescription : public state::detail::DescriptionPanel {
public:
    static inline eng::Ref<ModeDescription> Instance;

    ModeDescription();
    // A freshly opened selection menu starts on the first mode.
    void Created() override;

private:
    static const std::vector<std::string> kDescription;
};
