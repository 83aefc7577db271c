// Keyboard, mouse and touch of the window mapped onto the engine's input state; see window.h for
// the controls.
#pragma once

#include <SDL.h>
#include <map>
#include <set>

#include "engine/desktop/ui_scale.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace eng::desktop {

class UiView;

class InputMapper {
public:
    explicit InputMapper(UiView& ui) : ui_(ui) {}

    // The window's size in the units of its events, for the frame's events to come: pointer
    // positions map to the reference screen through its scale, finger positions are fractions
    // of it. A record keeps it per frame, so that a replay maps the events as the window did.
    void SetWindowSize(int width, int height);
    // One window event.
    void Handle(const SDL_Event& e);
    // Hands the state gathered since the last frame to the engine, before the frame runs.
    void BeginFrame();

    bool mouseLook() const { return mouseLook_; }
    // The phone's form: the mouse is one finger (a press off the UI is a touch, not a shot);
    // SDL's own finger events count as ever.
    // Touch mode: the mouse is one finger, and the screen counts as a touch screen from the start.
    void SetTouchMode(bool on) {
        touchMode_ = on;
        Input::SetTouchScreen(on);
    }
    // Mouse-look mode: the cursor is captured and every mouse motion turns the view.
    void SetMouseLook(bool on);
    // Everything held goes up (the window lost focus).
    void ReleaseAll();

private:
    void Key(SDL_Keycode key, bool down);
    void MouseButton(int button, bool down, Vec2 point, bool fromTouch);
    void UpdateMoveAxes();
    void MouseFinger(Uint32 type, Vec2 point);
    void AddFinger(SDL_FingerID id, Vec2 point);

    UiView& ui_;
    float width_ = kReferenceWidth, height_ = kReferenceHeight;
    UiScale scale_;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    bool jump_ = false, crouch_ = false;
    bool fire1_ = false;
    bool run_ = false;         // Shift: "Fire2"
    bool aim_ = false;         // the right pointer button
    bool uiHasPress_ = false;  // the left button went down on the UI
    bool mouseLook_ = false;
    bool touchMode_ = false;
    bool mouseFingerDown_ = false;
    float mouseDx_ = 0, mouseDy_ = 0;
    float wheel_ = 0;  // wheel lines not taken by the UI, for "Mouse ScrollWheel"
    Vec2 pointer_;
    // Fingers on the screen, by SDL finger id.
    struct Finger {
        Touch touch;
        bool ended = false;
    };
    std::map<SDL_FingerID, Finger> fingers_;
    // Touch ids as the phone gives them, the lowest free one first: every id below nextTouchId_
    // is held by a finger or listed in freeTouchIds_, so that taking and giving back one costs a
    // logarithm however many fingers are down.
    int nextTouchId_ = 0;
    std::set<int> freeTouchIds_;
    int TakeTouchId();
    void GiveBackTouchId(int id);
};

}  // namespace eng::desktop
