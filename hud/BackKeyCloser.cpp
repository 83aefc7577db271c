#include "hud/BackKeyCloser.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "platform/PhoneSheet.h"
#include "platform/RewardedVideoScreen.h"

BRASTION_COMPONENT(BackKeyCloser)

void BackKeyCloser::Enabled() {
    // Opened (or shown again) last: on top.
    std::erase_if(opened_,
                  [this](const eng::Ref<BackKeyCloser>& c) { return !c || c.get() == this; });
    opened_.emplace_back(this);
}

bool BackKeyCloser::OnTop() const {
    // Entries stay listed when disabled, so the search passes over them: if the panel opened
    // second is hidden, the first is on top again.
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it)
        if (BackKeyCloser* c = it->get(); c && c->isActiveAndEnabled()) return c == this;
    return false;
}

namespace {
// A screen of the platform's own over the menus (a rewarded video, a phone sheet) takes the key
// itself: it skips or closes, and nothing beneath it acts.
bool PlatformScreenShown() {
    eng::World& w = eng::World::Get();
    return w.FindObjectOfType<plat::RewardedVideoScreen>() ||
           w.FindObjectOfType<plat::PhoneSheet>();
}
}  // namespace

bool BackKeyCloser::AnyOpen() {
    if (PlatformScreenShown()) return true;
    for (const eng::Ref<BackKeyCloser>& c : opened_)
        if (c && c->isActiveAndEnabled()) return true;
    return false;
}

void BackKeyCloser::Frame() {
    const bool pressed =
        eng::Input::BackKeyDown() || (pauseKey && eng::Input::GetButtonDown("Pause"));
    if (!pressed || !OnTop()) return;
    if (PlatformScreenShown()) return;
    for (const eng::Ref<eng::Button>& b : buttons)
        if (eng::Button* button = b.get();
            button && button->isActiveAndEnabled() && button->interactable) {
            button->Click();
            return;
        }
}
