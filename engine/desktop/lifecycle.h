// Whether the app is in the background, from the window's events: hidden, minimised or (once it
// has had the focus) unfocused on the desktop; the phone's own background and foreground events
// where SDL sends them. The app is back only when none of these holds any more; a window shown
// or restored again, or one the player presses in, counts as focused.
#pragma once

#include <SDL.h>

namespace eng::desktop {

class LifecycleTracker {
public:
    void Handle(const SDL_Event& e);
    bool background() const { return hidden_ || minimised_ || unfocused_ || appAway_; }

private:
    bool hidden_ = false, minimised_ = false, unfocused_ = false, appAway_ = false;
    // Some desktops never give a new window the focus; until one does, no focus is no signal.
    bool hadFocus_ = false;
};

}  // namespace eng::desktop
