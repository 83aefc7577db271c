// The mode description inside the selection menu: the text of the chosen mode and the stored
// primary and secondary weapons as they were when the panel first ran. Its play button shows
// only for a mode that can be started; the third mode, which has a description but no game,
// shows a note in its place.
#pragma once

#include <string>
#include <vector>

#include "frontend/detail/DescriptionPanel.h"
#include "state/Constants.h"

class ModeDescription : public frontend::detail::DescriptionPanel {
public:
    static inline eng::Ref<ModeDescription> Instance;

    // The play button, and the note shown instead of it for a mode that cannot be started.
    eng::Ref<eng::GameObject> playButton;
    eng::Ref<eng::GameObject> closedNote;

    ModeDescription() : DescriptionPanel(Constants::selectedMode, kDescription, "mode") {}
    void Created() override {
        Instance = this;
        DescriptionPanel::Created();
    }
    void Enabled() override;

    // Whether mode `mode` (from 1) can be started: mission mode and survival.
    static bool Startable(int mode) { return mode == 1 || mode == 2; }

    BRASTION_DERIVED_FIELDS(ModeDescription, frontend::detail::DescriptionPanel, playButton,
                            closedNote)

private:
    static const std::vector<std::string> kDescription;
};
