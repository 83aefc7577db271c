#include "engine/input.h"

#include <map>

namespace eng {

namespace {
struct ButtonState {
    bool held = false, down = false, up = false;
    bool queuedDown = false, queuedUp = false;
};
struct InputState {
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, ButtonState, std::less<>> buttons;
    ButtonState mouse[3];
    Vec2 mouse_position;
    bool backQueued = false, backDown = false;
    std::vector<Touch> touches;
};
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
    if (b.queuedDown) {
        b.down = !b.held;
        b.held = true;
    }
    if (b.queuedUp) {
        b.up = b.held;
        b.held = false;
    }
    b.queuedDown = b.queuedUp = false;
}
}  // namespace

float Input::GetAxis(std::string_view name) {
    auto it = S().axes.find(name);
    return it == S().axes.end() ? 0.0f : it->second;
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
void Input::Reset() {
    S() = InputState{};
}

void Input::BeginFrame() {
    auto& s = S();
    for (auto& [name, b] : s.buttons)
        Advance(b);
    for (auto& b : s.mouse)
        Advance(b);
    s.backDown = s.backQueued;
    s.backQueued = false;
}

void Input::EndFrame() {
}

}  // namespace eng
