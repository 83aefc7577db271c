// The chapter description inside the selection menu: the text of the chosen chapter and the stored
// primary and secondary weapons as they were when the panel first ran.
#pragma once

#include <string>
#include <vector>

#include "frontend/detail/DescriptionPanel.h"
#include "state/Constants.h"

class ChaptersDescriptionScript : public frontend::detail::DescriptionPanel {
public:
    static inline eng::Ref<ChaptersDescriptionScript> Instance;

    ChaptersDescriptionScript()
        : DescriptionPanel(Constants::selectedChapter, kDescription, "chapter") {}
    void Created() override {
        Instance = this;
        DescriptionPanel::Created();
    }

private:
    static const std::vector<std::string> kDescription;
};
