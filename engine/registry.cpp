#include "engine/registry.h"

#include <deque>

namespace eng {

namespace {
std::deque<ComponentType>& Types() {
    static std::deque<ComponentType> types;
    return types;
}
}  // namespace

void ComponentRegistry::Register(ComponentType t) {
    for (auto& existing : Types())
        if (existing.name == t.name) return;
    Types().push_back(std::move(t));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    for (auto& t : Types())
        if (t.name == name) return &t;
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& ti) {
    std::type_index idx(ti);
    for (auto& t : Types())
        if (t.type == idx) return &t;
    return nullptr;
}

const std::deque<ComponentType>& ComponentRegistry::All() {
    return Types();
}

RegisteredClass LookUpRegistered(const std::type_info& t) {
    if (const ComponentType* ct = ComponentRegistry::Find(t)) return {ct->name.c_str(), ct->tables};
    return {t.name(), &Reflect::Of<Component>()};
}

}  // namespace eng
