// The back button of the legacy mode panel: closes the panel and opens the legacy main menu.
#pragma once

#include "engine/component.h"

class ModeSelectionListner : public eng::Component {
public:
    // Part of the panel's layout; the back button does not use them.
    eng::Ref<eng::GameObject> ChaptersPanel;
    eng::Ref<eng::GameObject> StoryPanel;

    BRASTION_FIELDS(ModeSelectionListner, ChaptersPanel, StoryPanel)
    BRASTION_HANDLERS(ModeSelectionListner, Back)

    void Back();
};
