// The component classes a scene file may name. A class registers itself in its .cpp:
//
//   BRASTION_COMPONENT(Door)
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/gameobject.h"

namespace eng {

struct ComponentType {
    std::string name;
    std::type_index type;
    Component* (*add)(GameObject&);
    bool (*is)(const Component&);   // true for this class and classes derived from it
    const Reflect::Tables* tables;  // its declared fields and handlers
};

class ComponentRegistry {
public:
    static void Register(ComponentType t);
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(const std::type_info& t);
    static const std::deque<ComponentType>& All();
};

template <class T>
bool RegisterComponent(const char* name) {
    ComponentRegistry::Register(
        {name, std::type_index(typeid(T)),
         [](GameObject& o) -> Component* { return o.AddComponent<T>(); },
         [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
         &Reflect::Of<T>()});
    return true;
}

}  // namespace eng

#define BRASTION_COMPONENT(T) \
    [[maybe_unused]] static const bool brastion_registered_##T = ::eng::RegisterComponent<T>(#T);
