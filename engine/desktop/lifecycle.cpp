#include "engine/desktop/lifecycle.h"

namespace eng::desktop {

void LifecycleTracker::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            appAway_ = true;
            return;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            appAway_ = false;
            return;
        case SDL_WINDOWEVENT:
            break;
        // Input that reaches the window: it is in front, whatever the focus said (a display
        // without a window manager never gives the focus back).
        case SDL_MOUSEBUTTONDOWN:
        case SDL_KEYDOWN:
        case SDL_FINGERDOWN:
            unfocused_ = false;
            return;
        default:
            return;
    }
    switch (e.window.event) {
        case SDL_WINDOWEVENT_HIDDEN:
            hidden_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            // Back from hidden: shown in front.
            hidden_ = unfocused_ = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = unfocused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            unfocused_ = hadFocus_;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            hadFocus_ = true;
            unfocused_ = false;
            break;
        default:
            break;
    }
}

}  // namespace eng::desktop
