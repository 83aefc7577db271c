// The chapter description inside the selection menu: the text of the chosen chapter and the stored
// primary and secondary weapons as they were when the panel first ran.
#pragma once

#include <string>
#include <vector>

#include "frontend/detail/DescriptionPanel.h"

class ChaptersDescriptionScript : public frontend::detail::DescriptionPanel {
public:
    static inline eng::Ref<ChaptersDescriptionScript> Instance;

    ChaptersDescriptionScript();
    // A freshly opened selection menu starts on the first chapter.
    void Created() override;

private:
    static const std::vector<std::string> kDescription;
};
