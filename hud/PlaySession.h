// The session controller of a gameplay scene as the HUD and its panels reach it: the mission
// controller in mission mode (`Constants.sceneToLoad` 1), the survival controller in survival
// mode (2). Each controller provides itself for its mode, so the HUD needs neither of their
// folders.
#pragma once

#include <functional>

namespace eng {
class GameObject;
}

class PlaySession {
public:
    virtual ~PlaySession() = default;

    // The cover panel shown while an advertisement may play; nullptr when the scene has none.
    virtual eng::GameObject* CoverPanel() const = 0;
    // Hides the HUD root / shows it again.
    virtual void HideEveryThing() = 0;
    virtual void ShowEveryThing() = 0;
    // Ends the attempt with the fail sequence.
    virtual void FailMenu() = 0;

    // The running controller of play mode `mode`, or nullptr (no provider, or none running).
    static PlaySession* ForMode(int mode);
    // Registers how to find the running controller of `mode` (1 or 2); a second call for the
    // same mode replaces the first.
    static void Provide(int mode, std::function<PlaySession*()> running);
};
