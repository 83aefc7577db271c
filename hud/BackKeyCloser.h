// The phone's back key (Escape on the desktop) as a player expects it on the panels opened over
// the game and on the menus past the main menu: it presses the panel's way back (its close, back
// or resume button), on the panel on top only. Where `pauseKey` is set the pause key (P) does the
// same, so P resumes from the pause menu it opened. Over the main menu it closes the panel on top
// (the settings, the store hub, the quit dialogue ...); the main menu asks whether to quit only
// when no such panel is open. Nothing here acts under a rewarded video (the key skips it) or a
// phone sheet (the key closes it).
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ui.h"

class BackKeyCloser : public eng::Component {
public:
    // The ways back, in order of preference: the first one active is pressed (a menu with
    // several views has one back button for each).
    std::vector<eng::Ref<eng::Button>> buttons;
    bool pauseKey = false;

    void Enabled() override;
    void Frame() override;

    // Whether a panel with a way back (or a rewarded video, a phone sheet) is shown: the back
    // key is its.
    static bool AnyOpen();

    BRASTION_FIELDS(BackKeyCloser, buttons, pauseKey)

private:
    bool OnTop() const;
    static inline std::vector<eng::Ref<BackKeyCloser>> opened_;  // in the order they opened
};
