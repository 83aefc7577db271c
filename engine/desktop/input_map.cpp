#include "engine/desktop/input_map.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/desktop/ui_view.h"

namespace eng::desktop {

namespace {
// The finger the mouse plays in touch mode, beside SDL's own finger ids.
constexpr SDL_FingerID kMouseFinger = -1000;

// A button pressed for one frame: down and up before the frame reads them.
void Tap(const char* button) {
    Input::SetButton(button, true);
    Input::SetButton(button, false);
}
}  // namespace

void InputMapper::SetMouseLook(bool on) {
    mouseLook_ = on;
    if (on) ui_.Cancel();
    // Fails harmlessly where the display cannot capture the pointer (a virtual frame buffer).
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void InputMapper::ReleaseAll() {
    left_ = right_ = up_ = down_ = false;
    if (jump_) Input::SetButton("Jump", false);
    if (crouch_) Input::SetButton("Crouch", false);
    if (fire1_) {
        Input::SetButton("Fire1", false);
        Input::SetMouseButton(0, false);
    }
    if (run_) Input::SetButton("Fire2", false);
    if (aim_) {
        Input::SetButton("Aim", false);
        Input::SetMouseButton(1, false);
    }
    jump_ = crouch_ = fire1_ = run_ = aim_ = false;
    if (uiHasPress_) ui_.Cancel();
    uiHasPress_ = false;
    for (auto& [id, f] : fingers_) {
        f.touch.phase = TouchPhase::Canceled;
        f.ended = true;
    }
    mouseFingerDown_ = false;
    UpdateMoveAxes();
}

int InputMapper::TakeTouchId() {
    if (freeTouchIds_.empty()) return nextTouchId_++;
    int id = *freeTouchIds_.begin();
    freeTouchIds_.erase(freeTouchIds_.begin());
    return id;
}

void InputMapper::GiveBackTouchId(int id) {
    if (id != nextTouchId_ - 1) {
        freeTouchIds_.insert(id);
        return;
    }
    // The highest one: the free ones just below it go back with it.
    --nextTouchId_;
    while (!freeTouchIds_.empty() && *freeTouchIds_.rbegin() == nextTouchId_ - 1) {
        freeTouchIds_.erase(std::prev(freeTouchIds_.end()));
        --nextTouchId_;
    }
}

void InputMapper::AddFinger(SDL_FingerID id, Vec2 p) {
    Finger f;
    f.touch = {TakeTouchId(), TouchPhase::Began, p, {}};
    // A finger that comes down again before the frame saw it lift gives its old id back after.
    if (auto known = fingers_.find(id); known != fingers_.end())
        GiveBackTouchId(known->second.touch.fingerId);
    fingers_[id] = f;
}

void InputMapper::MouseFinger(Uint32 type, Vec2 p) {
    if (type == SDL_MOUSEBUTTONDOWN) {
        if (mouseFingerDown_) return;
        // A press on a widget is the widget's, as a finger's is on the phone.
        uiHasPress_ = ui_.Press(p);
        if (uiHasPress_) return;
        mouseFingerDown_ = true;
        AddFinger(kMouseFinger, p);
        return;
    }
    if (type == SDL_MOUSEBUTTONUP) {
        if (uiHasPress_) ui_.Release(p);
        uiHasPress_ = false;
    }
    auto it = fingers_.find(kMouseFinger);
    if (!mouseFingerDown_ || it == fingers_.end()) return;
    Touch& t = it->second.touch;
    t.deltaPosition = t.deltaPosition + (p - t.position);
    t.position = p;
    if (type == SDL_MOUSEBUTTONUP) {
        t.phase = TouchPhase::Ended;
        it->second.ended = true;
        mouseFingerDown_ = false;
    } else if (t.phase != TouchPhase::Began) {
        t.phase = TouchPhase::Moved;
    }
}

void InputMapper::UpdateMoveAxes() {
    Input::SetAxis("Horizontal", static_cast<float>(right_) - static_cast<float>(left_));
    Input::SetAxis("Vertical", static_cast<float>(up_) - static_cast<float>(down_));
}

void InputMapper::Key(SDL_Keycode key, bool down) {
    switch (key) {
        case SDLK_a:
        case SDLK_LEFT:
            left_ = down;
            break;
        case SDLK_d:
        case SDLK_RIGHT:
            right_ = down;
            break;
        case SDLK_w:
        case SDLK_UP:
            up_ = down;
            break;
        case SDLK_s:
        case SDLK_DOWN:
            down_ = down;
            break;
        case SDLK_SPACE:
            if (jump_ != down) Input::SetButton("Jump", down);
            jump_ = down;
            break;
        case SDLK_c:
            if (crouch_ != down) Input::SetButton("Crouch", down);
            crouch_ = down;
            break;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            // Running is the "Fire2" button of the movement controller.
            if (run_ != down) Input::SetButton("Fire2", down);
            run_ = down;
            break;
        case SDLK_ESCAPE:
            if (down) {
                if (mouseLook_) SetMouseLook(false);
                Input::PressBackKey();
            }
            break;
        case SDLK_TAB:
            if (down) SetMouseLook(!mouseLook_);
            break;
        // The HUD's grenade, medikit and pause buttons.
        case SDLK_g:
            if (down) Tap("Grenade");
            break;
        case SDLK_h:
            if (down) Tap("Medikit");
            break;
        case SDLK_p:
            if (down) Tap("Pause");
            break;
        // Weapons: R reloads, 1 to 3 take the carried guns, Q the one held before.
        case SDLK_r:
            Input::SetButton("Reload", down);
            break;
        case SDLK_1:
        case SDLK_2:
        case SDLK_3:
            Input::SetButton("Weapon" + std::to_string(key - SDLK_0), down);
            break;
        case SDLK_q:
            Input::SetButton("LastWeapon", down);
            break;
        default:
            break;
    }
    UpdateMoveAxes();
}

void InputMapper::MouseButton(int button, bool down, Vec2 point, bool fromTouch) {
    if (button == SDL_BUTTON_LEFT) {
        if (down) {
            // A press on a widget is the widget's; anything else is a shot (not a tap of a
            // finger, which the touch state carries).
            uiHasPress_ = !mouseLook_ && ui_.Press(point);
            if (!uiHasPress_ && !fromTouch && !fire1_) {
                fire1_ = true;
                Input::SetButton("Fire1", true);
                Input::SetMouseButton(0, true);
            }
        } else {
            if (!mouseLook_ || ui_.pointerHeld()) ui_.Release(point);
            uiHasPress_ = false;
            if (fire1_) {
                fire1_ = false;
                Input::SetButton("Fire1", false);
                Input::SetMouseButton(0, false);
            }
        }
    } else if (button == SDL_BUTTON_RIGHT && !fromTouch) {
        // The right pointer button aims ("Aim"); "Fire2" is the run key.
        if (down != aim_) {
            aim_ = down;
            Input::SetButton("Aim", down);
            Input::SetMouseButton(1, down);
        }
    }
}

void InputMapper::SetWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
    scale_ = UiScale::ForWindow(width_, height_);
}

void InputMapper::Handle(const SDL_Event& e) {
    const UiScale& scale = scale_;
    if (touchMode_ && (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
                       e.type == SDL_MOUSEBUTTONUP)) {
        const bool fromTouch = e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID
                                                         : e.button.which == SDL_TOUCH_MOUSEID;
        const bool left = e.type == SDL_MOUSEMOTION || e.button.button == SDL_BUTTON_LEFT;
        // SDL's own fingers also come as a mouse, for the UI only; they are touches already.
        if (!fromTouch && left) {
            int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
            int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
            Vec2 p = scale.ToReference(Vec2{static_cast<float>(x), static_cast<float>(y)});
            pointer_ = p;
            Input::SetMousePosition(p);
            if (e.type == SDL_MOUSEMOTION)
                ui_.Move(p, {e.motion.xrel / scale.scale, e.motion.yrel / scale.scale});
            MouseFinger(e.type, p);
            return;
        }
        if (!fromTouch) return;
    }
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            Key(e.key.keysym.sym, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION: {
            bool fromTouch = e.motion.which == SDL_TOUCH_MOUSEID;
            Vec2 p = scale.ToReference(
                Vec2{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            Vec2 delta{e.motion.xrel / scale.scale, e.motion.yrel / scale.scale};
            if (!mouseLook_) {
                pointer_ = p;
                Input::SetMousePosition(p);
                ui_.Move(p, delta);
            }
            // The view turns in mouse-look mode, or while a button is held off the UI, by the
            // motion in pixels of the reference screen, as the UI, a finger's drag and the
            // console's `input mouse` count it: the same drag turns alike in any window.
            bool looking = mouseLook_ || ((fire1_ || aim_) && !uiHasPress_);
            if (looking && !fromTouch) {
                mouseDx_ += delta.x;
                mouseDy_ += delta.y;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Vec2 p = mouseLook_ ? pointer_
                                : scale.ToReference(Vec2{static_cast<float>(e.button.x),
                                                         static_cast<float>(e.button.y)});
            if (!mouseLook_) {
                pointer_ = p;
                Input::SetMousePosition(p);
            }
            MouseButton(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, p,
                        e.button.which == SDL_TOUCH_MOUSEID);
            break;
        }
        case SDL_MOUSEWHEEL:
            // A list under the pointer scrolls; otherwise the wheel changes weapons.
            if (mouseLook_ || !ui_.Wheel(pointer_, static_cast<float>(e.wheel.y)))
                wheel_ += static_cast<float>(e.wheel.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come as fractions of the window.
            Vec2 p = scale.ToReference(Vec2{e.tfinger.x * width_, e.tfinger.y * height_});
            auto it = fingers_.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                Input::SetTouchScreen(true);  // a real finger: the touch controls show
                AddFinger(e.tfinger.fingerId, p);
            } else if (it != fingers_.end()) {
                Touch& t = it->second.touch;
                t.deltaPosition = t.deltaPosition + (p - t.position);
                t.position = p;
                if (e.type == SDL_FINGERUP) {
                    t.phase = TouchPhase::Ended;
                    it->second.ended = true;
                } else if (t.phase != TouchPhase::Began) {
                    t.phase = TouchPhase::Moved;
                }
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                if (mouseLook_) SetMouseLook(false);
                ReleaseAll();
            }
            break;
        default:
            break;
    }
}

void InputMapper::BeginFrame() {
    // Screen y grows downwards; "Mouse Y" grows upwards.
    Input::SetAxis("Mouse X", mouseDx_ * Input::kMouseAxisPerPixel);
    Input::SetAxis("Mouse Y", -mouseDy_ * Input::kMouseAxisPerPixel);
    mouseDx_ = mouseDy_ = 0;
    Input::SetAxis("Mouse ScrollWheel", wheel_);
    wheel_ = 0;

    std::vector<Touch> touches;
    for (auto& [id, f] : fingers_)
        touches.push_back(f.touch);
    std::sort(touches.begin(), touches.end(),
              [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
    Input::SetTouches(std::move(touches));
    // What the frame saw is over: moves settle, ended fingers go.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        if (it->second.ended) {
            GiveBackTouchId(it->second.touch.fingerId);
            it = fingers_.erase(it);
            continue;
        }
        it->second.touch.phase = TouchPhase::Stationary;
        it->second.touch.deltaPosition = {};
        ++it;
    }
}

}  // namespace eng::desktop
