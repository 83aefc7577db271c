// Which window events send the app to the background and bring it back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/desktop/lifecycle.h"

namespace {

// Everything but the type and the window event stays zero, so a case needs no real window.
SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}
SDL_Event Other(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// Each row replays its events in order. Being hidden and being minimised are separate reasons to
// be away: minimised, hidden, restored still ends in the background because the hiding was not
// undone. Losing the focus counts only after it was gained once, and a mouse press or being shown
// again cancels it, so gained, hidden, lost, shown ends in the foreground.
TEST(LifecycleTracker, TheAppIsBackOnlyWhenNothingKeepsItAway) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool background;
    };
    const Case cases[] = {
        {"nothing happened", {}, false},
        {"hidden", {Window(SDL_WINDOWEVENT_HIDDEN)}, true},
        {"hidden, shown", {Window(SDL_WINDOWEVENT_HIDDEN), Window(SDL_WINDOWEVENT_SHOWN)}, false},
        {"minimised", {Window(SDL_WINDOWEVENT_MINIMIZED)}, true},
        {"minimised, restored",
         {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED)},
         false},
        {"focused, unfocused",
         {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST)},
         true},
        {"unfocused before ever having the focus", {Window(SDL_WINDOWEVENT_FOCUS_LOST)}, false},
        {"unfocused, then focused",
         {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST),
          Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         false},
        {"unfocused, then clicked in",
         {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST),
          Other(SDL_MOUSEBUTTONDOWN)},
         false},
        {"hidden and unfocused, then shown without the focus",
         {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_HIDDEN),
          Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_SHOWN)},
         false},
        {"minimised and hidden, then restored only",
         {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_HIDDEN),
          Window(SDL_WINDOWEVENT_RESTORED)},
         true},
        {"the phone's background", {Other(SDL_APP_WILLENTERBACKGROUND)}, true},
        {"the phone's background and back",
         {Other(SDL_APP_WILLENTERBACKGROUND), Other(SDL_APP_DIDENTERBACKGROUND),
          Other(SDL_APP_WILLENTERFOREGROUND), Other(SDL_APP_DIDENTERFOREGROUND)},
         false},
        {"a resize changes nothing", {Window(SDL_WINDOWEVENT_SIZE_CHANGED)}, false},
    };
    for (const Case& c : cases) {
        // A new tracker per row, since a FOCUS_GAINED left over from an earlier row would change
        // what a lone FOCUS_LOST means.
        eng::desktop::LifecycleTracker t;
        for (const SDL_Event& e : c.events)
            t.Handle(e);
        // Only the state after the last event is compared, not those on the way; the row without
        // events checks the initial state.
        EXPECT_EQ(t.background(), c.background) << c.what;
    }
}

}  // namespace
