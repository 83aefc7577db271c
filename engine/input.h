// The input state of the current frame. The window maps keyboard, mouse and touch onto it;
// headless runs set it from tests and the console.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    Vec2 deltaPosition;
};

// A pointer event delivered to a UI component under the pointer.
struct PointerEvent {
    Vec2 position;
    Vec2 delta;
    int pointerId = 0;
};

class Input {
public:
    // Pointer motion in pixels to the "Mouse X" / "Mouse Y" axes.
    static constexpr float kMouseAxisPerPixel = 0.1f;

    // Axes "Horizontal", "Vertical", "Mouse X", "Mouse Y": raw values, -1 to 1 for keys.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name) { return GetAxis(name); }
    // Buttons "Jump", "Crouch", "Fire1" (fire), "Fire2" (run), "Aim", "Reload", "Weapon1" to
    // "Weapon3", "LastWeapon", and the HUD's "Grenade", "Medikit" and "Pause".
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    // Pointer buttons: 0 left, 1 right.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static Vec2 mousePosition();
    // The phone's back key (Escape on the desktop): true in the frame it went down.
    static bool BackKeyDown();
    static int touchCount();
    static Touch GetTouch(int i);
    // Whether the screen takes fingers: true on a phone and headless, and in the window in touch
    // mode or once a real finger has touched it. The on-screen touch controls show only then, so
    // a mouse-and-keys player sees the view uncovered.
    static bool touchScreen();

    // Setters for the window, tests and the console. A "down" takes effect in the next frame.
    static void SetAxis(std::string_view name, float value);
    static void SetButton(std::string_view name, bool down);
    static void SetMouseButton(int button, bool down);
    static void SetMousePosition(Vec2 p);
    static void PressBackKey();
    static void SetTouches(std::vector<Touch> touches);
    static void SetTouchScreen(bool on);
    static void Reset();

    // Scripted input (the console). A press holds the button for exactly one frame. A pointer
    // move shifts the pointer and adds its motion to the mouse axes for the next frame only.
    // Touch events of one finger reach the frames one after the other, a frame each; a finger
    // that began stays on the screen (stationary) until it ends.
    static void PressButton(std::string_view name);
    static void QueueMouseMove(Vec2 pixels);
    static void QueueTouch(int fingerId, TouchPhase phase, Vec2 position);
    // Whether a finger of the scripted touches is down once its queued events have run.
    static bool ScriptedTouchDown(int fingerId);
    // Whether this frame's touches are the scripted ones.
    static bool touchesScripted();
    // The names the game reads; other names are not input.
    static bool IsAxisName(std::string_view name);
    static bool IsButtonName(std::string_view name);

    // Called by the world at the start and end of every frame.
    static void BeginFrame();
    static void EndFrame();
};

}  // namespace eng
