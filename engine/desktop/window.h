// The game in a desktop window: SDL2 opens it and feeds keyboard, mouse, touch and audio; OpenGL
// draws the 3D view from the main camera; Dear ImGui draws the UI widgets and the GUI labels.
//
// Controls: WASD or the arrow keys move ("Horizontal", "Vertical"), Shift runs ("Fire2"), Space
// jumps, C crouches, the left mouse button fires ("Fire1"), the right one aims ("Aim", pointer
// button 1), Escape is the phone's back key, and G, H and P press the HUD's buttons "Grenade",
// "Medikit" and "Pause" for one frame. The mouse turns the view ("Mouse X", "Mouse Y") while a
// mouse button is held down off the UI, or all the time in mouse-look mode, which Tab toggles and
// Escape leaves. Clicks on UI buttons and sliders go to the widget, not to "Fire1".
//
// Pointer and touch positions reach the game in pixels of the 1280 x 720 reference screen, origin
// at the top left, y down, the same space as `RectTransform::Contains`; so does the motion that
// turns the view (0.1 of "Mouse X" a pixel), in a window of any size.
#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/gameobject.h"
#include "engine/math.h"

namespace eng::desktop {

// The window's frame rate; a replay of a record runs at the same one.
inline constexpr int kFps = 60;

struct WindowOptions {
    std::filesystem::path dataDir;
    uint32_t seed = 1;
    // Addresses the game opens go to the desktop browser only when the player asked for it.
    bool openLinks = false;
    // The phone's form: the mouse is one finger and the on-screen controls are the way to play.
    bool touch = false;
    // The window's size in pixels, for a phone's screen shape.
    int width = 1280, height = 720;
    // Draw on an OpenGL ES 3.0 context, as a phone does, instead of desktop OpenGL 3.3 core.
    bool gles = false;
    // For QA: when set, the window writes a PNG of what it shows after `screenshotFrames`
    // frames and closes.
    std::filesystem::path screenshot;
    int screenshotFrames = 30;
    // When set, the game is recorded into this file for `brastion run --replay` (record.h).
    std::filesystem::path record;
    // For QA: when set, what the window shows is kept in this file as rectangles, rewritten
    // every few frames (layout_dump.h).
    std::filesystem::path layout;
};

// Runs the game in a window until it is closed or the game quits. Returns the exit code.
// noexcept: in the browser the frames go on after this has handed them to the page, on this
// function's stack; a caller's exception cleanup would give that stack back (an exception out of
// here ends the program either way).
int RunWindow(const WindowOptions& options) noexcept;

// The scene object whose collider is under a window point, seen from the main camera, for the
// pointer hooks of scene objects.
GameObject* PickSceneObject(Vec2 windowPoint, int width, int height);

// Whether a window can be opened here: a display is named and SDL's video starts on it.
bool DisplayAvailable();

}  // namespace eng::desktop
