// The parts the platform's own screens over the game (the rewarded video, the phone's sheets) are
// built of: a sized rectangle under a parent, a caption on it, a full-screen root and a captioned
// button.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/ui.h"
#include "engine/world.h"

namespace plat::screen {

inline eng::GameObject* Widget(const char* name, eng::Transform* parent, eng::Vec2 at,
                               eng::Vec2 size) {
    eng::GameObject* o = eng::World::Get().CreateObject(name, parent);
    auto* r = o->AddComponent<eng::RectTransform>();
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return o;
}

inline eng::Text* Caption(eng::GameObject& o, std::string text, int size) {
    auto* t = o.AddComponent<eng::Text>();
    t->text = std::move(text);
    t->fontSize = size;
    return t;
}

// A root over the whole screen, whatever its shape, filled with `colour`: opaque enough, it takes
// every tap meant for what lies beneath.
inline eng::GameObject* FullScreen(const char* name, eng::Color colour) {
    eng::GameObject* root =
        Widget(name, nullptr, {0, 0}, {eng::kReferenceWidth, eng::kReferenceHeight});
    root->GetComponent<eng::RectTransform>()->stretch = {1, 1};
    root->AddComponent<eng::Image>()->color = colour;
    return root;
}

inline eng::GameObject* CaptionedButton(const char* name, eng::Transform* parent, eng::Vec2 at,
                                        eng::Vec2 size, eng::Color face, std::string caption,
                                        std::function<void()> onClick) {
    eng::GameObject* o = Widget(name, parent, at, size);
    o->AddComponent<eng::Image>()->color = face;
    Caption(*o, std::move(caption), 22);
    o->AddComponent<eng::Button>()->listeners.push_back(std::move(onClick));
    return o;
}

}  // namespace plat::screen
