#include "movement/TouchControls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui_layout.h"
#include "platform/WeaponSet.h"

BRASTION_COMPONENT(TouchControls)

namespace {
// A point of the touch screen (top left, y down) as the anchored position (centre, y up) that
// puts `r` there, whichever screen edge it keeps to.
eng::Vec2 Anchored(eng::Vec2 p, const eng::RectTransform& r) {
    // With a zero margin, the touch point (0, 0) becomes (-kReferenceWidth / 2, kReferenceHeight /
    // 2), the top left corner as seen from the centre.
    const eng::Vec2 m = eng::UiScreen::margin();
    return {p.x - eng::kReferenceWidth / 2 - r.anchor.x * m.x,
            eng::kReferenceHeight / 2 - p.y - r.anchor.y * m.y};
}
// An unset or hidden control catches no finger, so the touch goes on to the next test in RoleAt.
bool Over(const eng::Ref<eng::RectTransform>& r, eng::Vec2 p) {
    const eng::RectTransform* rt = r.get();
    return rt && rt->gameObject().activeInHierarchy() && rt->Contains(p);
}
// The button is up again on return, so End has nothing to undo for these roles.
void Tap(const char* button) {
    eng::Input::SetButton(button, true);
    eng::Input::SetButton(button, false);
}
}  // namespace

const char* TouchControls::HeldKey(Role role) {
    return role == Role::Fire ? "Fire1" : role == Role::Jump ? "Jump" : nullptr;
}

TouchControls::Role TouchControls::RoleAt(eng::Vec2 p) const {
    const std::pair<const eng::Ref<eng::RectTransform>*, Role> buttons[] = {
        {&fireButton, Role::Fire},     {&aimButton, Role::Aim},
        {&jumpButton, Role::Jump},     {&crouchButton, Role::Crouch},
        {&reloadButton, Role::Reload}, {&switchButton, Role::Switch}};
    for (auto& [rect, role] : buttons)
        if (Over(*rect, p)) return role;
    // A finger the UI takes (one of its buttons, a cover) is the UI's.
    if (eng::UiTakesPress(p)) return Role::None;
    return p.x < eng::kReferenceWidth / 2 ? Role::Stick : Role::None;
}

void TouchControls::Begin(Role role, const eng::Touch& t) {
    if (const char* key = HeldKey(role)) {
        eng::Input::SetButton(key, true);
        return;
    }
    switch (role) {
        case Role::Stick:
            stickOrigin_ = t.position;
            if (eng::RectTransform* b = stickBase.get())
                b->anchoredPosition = Anchored(t.position, *b);
            MoveStick(t.position);
            break;
        case Role::Crouch:
            Tap("Crouch");
            break;
        case Role::Reload:
            Tap("Reload");
            break;
        case Role::Switch:
            // The next gun carried, round again after the last, as the wheel turns them.
            if (plat::WeaponSet* ws = plat::WeaponSet::Find()) ws->Cycle(1);
            break;
        case Role::Aim:
            // A toggle: a thumb cannot hold aim and fire and move at once.
            aimOn_ = !aimOn_;
            if (plat::WeaponSet* ws = plat::WeaponSet::Find()) ws->SetAiming(aimOn_);
            break;
        default:
            break;
    }
}

void TouchControls::End(Role role) {
    if (const char* key = HeldKey(role)) {
        eng::Input::SetButton(key, false);
    } else if (role == Role::Stick) {
        eng::Input::SetAxis("Horizontal", 0);
        eng::Input::SetAxis("Vertical", 0);
        if (running_) eng::Input::SetButton("Fire2", false);
        running_ = false;
        if (eng::RectTransform* b = stickBase.get()) b->anchoredPosition = baseHome_;
        if (eng::RectTransform* k = stickKnob.get()) k->anchoredPosition = knobHome_;
    }
}

void TouchControls::MoveStick(eng::Vec2 p) {
    // The floor of 1 keeps the divisions below from a zero or negative radius.
    const float radius = std::max(stickRadius, 1.0f);
    eng::Vec2 d{p.x - stickOrigin_.x, stickOrigin_.y - p.y};  // y up
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Tested on the raw offset, before it is clamped to the radius. With radius 90 and runBeyond
    // 1.4 the limit is 126: a finger 135 pixels straight up runs, while the clamped offset of 90
    // gives a vertical axis of 1.
    const bool run = d.y > radius * runBeyond;
    if (run != running_) eng::Input::SetButton("Fire2", run);
    running_ = run;
    if (length > radius) d = {d.x * radius / length, d.y * radius / length};
    eng::Input::SetAxis("Horizontal", d.x / radius);
    eng::Input::SetAxis("Vertical", d.y / radius);
    if (eng::RectTransform* k = stickKnob.get()) {
        // Worked out with the knob's own anchor, which may differ from the ring's. The offset is
        // already y up, so it adds directly.
        eng::Vec2 c = Anchored(stickOrigin_, *k);
        k->anchoredPosition = {c.x + d.x, c.y + d.y};
    }
}

void TouchControls::ShowControls(bool show) {
    for (const eng::Ref<eng::RectTransform>* r :
         {&stickBase, &stickKnob, &fireButton, &aimButton, &jumpButton, &crouchButton,
          &reloadButton, &switchButton})
        if (eng::RectTransform* rt = r->get())
            if (rt->gameObject().activeSelf() != show) rt->gameObject().SetActive(show);
}

void TouchControls::Frame() {
    // Shown only where fingers play: a mouse-and-keys window keeps the view clear.
    ShowControls(eng::Input::touchScreen());
    if (!homeKnown_) {
        // Read once, before any finger is handled, because Begin and MoveStick overwrite these
        // positions.
        if (eng::RectTransform* b = stickBase.get()) baseHome_ = b->anchoredPosition;
        if (eng::RectTransform* k = stickKnob.get()) knobHome_ = k->anchoredPosition;
        homeKnown_ = true;
    }
    // Play stopped under a panel: every finger lets go.
    if (eng::Time::timeScale() <= 0) {
        // This empties the map, so a finger still down when play resumes counts as new and gets
        // its role from where it is then.
        ReleaseAll();
        return;
    }
    std::vector<int> seen;
    for (int i = 0; i < eng::Input::touchCount(); ++i) {
        const eng::Touch t = eng::Input::GetTouch(i);
        seen.push_back(t.fingerId);
        auto it = fingers_.find(t.fingerId);
        if (t.phase == eng::TouchPhase::Began || it == fingers_.end()) {
            // An id that begins again without having ended first releases its old role, or that
            // button would stay held.
            if (it != fingers_.end()) End(it->second);
            Role role = RoleAt(t.position);
            // One stick: a second finger on the left half moves nothing.
            if (role == Role::Stick)
                for (auto& [id, r] : fingers_)
                    if (r == Role::Stick && id != t.fingerId) role = Role::None;
            fingers_[t.fingerId] = role;
            Begin(role, t);
            // The iterator may still be the end from before the insertion, and the code below
            // dereferences it.
            it = fingers_.find(t.fingerId);
        } else if (it->second == Role::Stick) {
            MoveStick(t.position);
        }
        // Checked after the start, so a touch first seen already ended still gets its Begin and
        // End in one frame.
        if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) {
            End(it->second);
            fingers_.erase(it);
        }
    }
    // A finger that went without an end (the window lost it) lets go too.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        if (std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
            End(it->second);
            it = fingers_.erase(it);
        } else {
            ++it;
        }
    }
}

void TouchControls::ReleaseAll() {
    for (auto& [id, role] : fingers_)
        End(role);
    fingers_.clear();
}

void TouchControls::Disabled() {
    ReleaseAll();
}
