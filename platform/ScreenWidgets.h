// The parts the platform's own screens over the game (the rewarded video, the phone's sheets) are
// built of: a sized rectangle under a parent, and a caption on it.
#pragma once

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

}  // namespace plat::screen
