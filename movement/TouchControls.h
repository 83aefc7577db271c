// The phone's on-screen controls in play: a movement stick wherever a finger goes down on the left
// half of the screen, and buttons for fire, aim, jump, crouch, reload and weapon switch beside the
// HUD's own (pause, grenade, medikit), which fingers tap as the UI's buttons.
// Each finger is read from the engine's touches and turned into the same axes and buttons the
// keyboard and mouse give ("Horizontal", "Vertical", "Fire1", "Fire2" to run, "Jump", "Crouch",
// "Reload"); aim and switch work the weapon set as the mouse's aim and wheel do.
// Looking is a drag on the right half, which the view rotation reads from the touches itself;
// a finger on a button there turns the view as it moves too, as phone shooters do.
// It sits on the HUD root, so the controls rest with the HUD (the pause menu, the end screens).
// The controls show only on a touch screen (eng::Input::touchScreen), not to a mouse-and-keys
// window.
#pragma once

#include <map>
#include <string>

#include "engine/component.h"
#include "engine/input.h"
#include "engine/ui.h"

class TouchControls : public eng::Component {
public:
    // The stick's ring and knob; the ring moves to where the finger went down.
    eng::Ref<eng::RectTransform> stickBase;
    eng::Ref<eng::RectTransform> stickKnob;
    eng::Ref<eng::RectTransform> fireButton;
    eng::Ref<eng::RectTransform> aimButton;
    eng::Ref<eng::RectTransform> jumpButton;
    eng::Ref<eng::RectTransform> crouchButton;
    eng::Ref<eng::RectTransform> reloadButton;
    eng::Ref<eng::RectTransform> switchButton;
    // Pixels of the reference screen from the stick's centre to full speed; pushed forwards
    // beyond `runBeyond` times that, the player runs.
    float stickRadius = 90;
    float runBeyond = 1.4f;

    void Frame() override;
    void Disabled() override;

    BRASTION_FIELDS(TouchControls, stickBase, stickKnob, fireButton, aimButton, jumpButton,
                    crouchButton, reloadButton, switchButton, stickRadius, runBeyond)

private:
    enum class Role { None, Stick, Fire, Aim, Jump, Crouch, Reload, Switch };
    Role RoleAt(eng::Vec2 p) const;
    // The key a button holds down for as long as its finger stays (fire, jump); none for the
    // others.
    static const char* HeldKey(Role role);
    void Begin(Role role, const eng::Touch& t);
    void End(Role role);
    void MoveStick(eng::Vec2 p);
    void ReleaseAll();
    void ShowControls(bool show);

    std::map<int, Role> fingers_;  // by finger id, while it is down
    eng::Vec2 stickOrigin_;
    eng::Vec2 baseHome_, knobHome_;  // where the stick rests
    bool homeKnown_ = false;
    bool running_ = false;
    bool aimOn_ = false;
};
