#include "hud/BackKeyCloser.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "platform/RewardedVideoScreen.h"

BRASTION_COMPONENT(BackKeyCloser)

void BackKeyCloser::Enabled() {
    // Opened (or shown again) last: on top.
    std::erase_if(opened_,
                  [this](const eng::Ref<BackKeyCloser>& c) { return !c || c.get() == this; });
    opened_.emplace_back(this);
}

bool BackKeyCloser::OnTop() const {
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it)
        if (BackKeyCloser* c = it->get(); c && c->isActiveAndEnabled()) return c == this;
    return false;
}

bool BackKeyCloser::AnyOpen() {
    // A video shown over a menu is its panel on top: the key skips it and opens nothing else.
    if (eng::World::Get().FindObjectOfType<plat::RewardedVideoScreen>()) return true;
    for (const eng::Ref<BackKeyCloser>& c : opened_)
        if (c && c->isActiveAndEnabled()) return true;
    return false;
}

void BackKeyCloser::Frame() {
    const bool pressed =
        eng::Input::BackKeyDown() || (pauseKey && eng::Input::GetButtonDown("Pause"));
    if (!pressed || !OnTop()) return;
    // A video over the panel takes the key (its skip).
    if (eng::World::Get().FindObjectOfType<plat::RewardedVideoScreen>()) return;
    for (const eng::Ref<eng::Button>& b : buttons)
        if (eng::Button* button = b.get();
            button && button->isActiveAndEnabled() && button->interactable) {
            button->Click();
            return;
        }
}
