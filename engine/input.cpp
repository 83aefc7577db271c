#include "engine/input.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

namespace eng {

namespace {
struct ButtonState {
    bool held = false, down = false, up = false;
    bool queuedDown = false, queuedUp = false;
    bool pressed = false;       // a one-frame press was queued: release after its frame
    bool releaseArmed = false;  // that frame has come: release in the next one
};
struct TouchEvent {
    TouchPhase phase;
    Vec2 position;
};
struct InputState {
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, ButtonState, std::less<>> buttons;
    ButtonState mouse[3];
    Vec2 mouse_position;
    bool backQueued = false, backDown = false;
    std::vector<Touch> touches;
    bool touchScreen = true;
    // Scripted input: pointer motion for the next frame, and its share of the mouse axes now.
    Vec2 queuedMouse, frameMouse;
    // Scripted fingers by id, and the events each still has to play, one a frame.
    std::map<int, Touch> scripted;
    std::map<int, std::deque<TouchEvent>> touchQueue;
};
constexpr std::array<std::string_view, 5> kAxes = {"Horizontal", "Vertical", "Mouse X", "Mouse Y",
                                                   "Mouse ScrollWheel"};
// "Fire2" runs (the movement controller's name for it); "Aim" is the right pointer button.
constexpr std::array<std::string_view, 13> kButtons = {
    "Jump",    "Crouch",  "Fire1",      "Fire2",   "Aim",     "Reload", "Weapon1",
    "Weapon2", "Weapon3", "LastWeapon", "Grenade", "Medikit", "Pause"};
InputState& S() {
    static InputState s;
    return s;
}
void Queue(ButtonState& b, bool down) {
    if (down) {
        b.queuedDown = true;
    } else {
        b.queuedUp = true;
    }
}
void Advance(ButtonState& b) {
    b.down = b.up = false;
    if (b.releaseArmed) {
        b.releaseArmed = false;
        b.queuedUp = true;
    }
    // A tap that went down and up between two frames still holds for one frame, so that what
    // reads the held state sees it.
    if (b.queuedDown && b.queuedUp && !b.held) {
        b.queuedUp = false;
        b.pressed = true;
    }
    if (b.queuedDown) {
        b.down = !b.held;
        b.held = true;
    }
    if (b.queuedUp) {
        b.up = b.held;
        b.held = false;
    }
    b.queuedDown = b.queuedUp = false;
    if (b.pressed) {
        b.pressed = false;
        b.releaseArmed = true;
    }
}

// Settles the scripted fingers after a frame and plays each finger's next event.
void AdvanceScriptedTouches(InputState& s) {
    for (auto it = s.scripted.begin(); it != s.scripted.end();) {
        Touch& t = it->second;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            it = s.scripted.erase(it);
            continue;
        }
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        ++it;
    }
    for (auto it = s.touchQueue.begin(); it != s.touchQueue.end();) {
        TouchEvent e = it->second.front();
        it->second.pop_front();
        auto found = s.scripted.find(it->first);
        if (e.phase == TouchPhase::Began) {
            s.scripted[it->first] = Touch{it->first, TouchPhase::Began, e.position, {}};
        } else if (found != s.scripted.end()) {
            Touch& t = found->second;
            t.deltaPosition = e.position - t.position;
            t.position = e.position;
            t.phase = e.phase;
        }
        it = it->second.empty() ? s.touchQueue.erase(it) : std::next(it);
    }
    s.touches.clear();
    for (auto& [id, t] : s.scripted)
        s.touches.push_back(t);
}
}  // namespace

float Input::GetAxis(std::string_view name) {
    auto& s = S();
    auto it = s.axes.find(name);
    float v = it == s.axes.end() ? 0.0f : it->second;
    // Screen y grows downwards; "Mouse Y" grows upwards.
    if (name == "Mouse X") v += s.frameMouse.x * kMouseAxisPerPixel;
    if (name == "Mouse Y") v -= s.frameMouse.y * kMouseAxisPerPixel;
    return v;
}
bool Input::GetButton(std::string_view name) {
    auto it = S().buttons.find(name);
    return it != S().buttons.end() && it->second.held;
}
bool Input::GetButtonDown(std::string_view name) {
    auto it = S().buttons.find(name);
    return it != S().buttons.end() && it->second.down;
}
bool Input::GetButtonUp(std::string_view name) {
    auto it = S().buttons.find(name);
    return it != S().buttons.end() && it->second.up;
}
bool Input::GetMouseButton(int b) {
    return b >= 0 && b < 3 && S().mouse[b].held;
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < 3 && S().mouse[b].down;
}
Vec2 Input::mousePosition() {
    return S().mouse_position;
}
bool Input::BackKeyDown() {
    return S().backDown;
}
int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}
Touch Input::GetTouch(int i) {
    auto& t = S().touches;
    return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : Touch{};
}

void Input::SetAxis(std::string_view name, float value) {
    S().axes[std::string(name)] = value;
}
void Input::SetButton(std::string_view name, bool down) {
    Queue(S().buttons[std::string(name)], down);
}
void Input::SetMouseButton(int b, bool down) {
    if (b >= 0 && b < 3) Queue(S().mouse[b], down);
}
void Input::SetMousePosition(Vec2 p) {
    S().mouse_position = p;
}
void Input::PressBackKey() {
    S().backQueued = true;
}
void Input::SetTouches(std::vector<Touch> touches) {
    S().touches = std::move(touches);
}
void Input::SetTouchScreen(bool on) {
    S().touchScreen = on;
}
bool Input::touchScreen() {
    return S().touchScreen;
}
void Input::Reset() {
    S() = InputState{};
}

void Input::PressButton(std::string_view name) {
    ButtonState& b = S().buttons[std::string(name)];
    b.queuedDown = true;
    b.pressed = true;
}

void Input::QueueMouseMove(Vec2 pixels) {
    S().queuedMouse = S().queuedMouse + pixels;
}

void Input::QueueTouch(int fingerId, TouchPhase phase, Vec2 position) {
    S().touchQueue[fingerId].push_back({phase, position});
}

bool Input::ScriptedTouchDown(int fingerId) {
    auto& s = S();
    auto it = s.scripted.find(fingerId);
    bool down = it != s.scripted.end() && it->second.phase != TouchPhase::Ended &&
                it->second.phase != TouchPhase::Canceled;
    if (auto q = s.touchQueue.find(fingerId); q != s.touchQueue.end())
        for (const TouchEvent& e : q->second)
            down = e.phase == TouchPhase::Began ||
                   (down && e.phase != TouchPhase::Ended && e.phase != TouchPhase::Canceled);
    return down;
}

bool Input::IsAxisName(std::string_view name) {
    return std::find(kAxes.begin(), kAxes.end(), name) != kAxes.end();
}

bool Input::IsButtonName(std::string_view name) {
    return std::find(kButtons.begin(), kButtons.end(), name) != kButtons.end();
}

void Input::BeginFrame() {
    auto& s = S();
    for (auto& [name, b] : s.buttons)
        Advance(b);
    for (auto& b : s.mouse)
        Advance(b);
    s.backDown = s.backQueued;
    s.backQueued = false;
    s.frameMouse = s.queuedMouse;
    s.queuedMouse = {};
    s.mouse_position = s.mouse_position + s.frameMouse;
    // Scripted fingers take over the touch state while there are any; otherwise it stays as
    // the window or a test set it.
    if (!s.scripted.empty() || !s.touchQueue.empty()) AdvanceScriptedTouches(s);
}

bool Input::touchesScripted() {
    return !S().scripted.empty();
}

void Input::EndFrame() {
}

}  // namespace eng
