#include "engine/registry.h"

#include <deque>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace eng {

namespace {
// The classes in registration order, and indexes by name and by C++ type: a scene load looks a
// class up for every component it builds.
struct Registry {
    std::deque<ComponentType> types;
    std::unordered_map<std::string_view, const ComponentType*> byName;
    std::unordered_map<std::type_index, const ComponentType*> byType;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

void ComponentRegistry::Register(ComponentType t) {
    Registry& r = R();
    if (r.byName.count(t.name)) return;
    r.types.push_back(std::move(t));
    const ComponentType& added = r.types.back();
    r.byName.emplace(added.name, &added);
    r.byType.emplace(added.type, &added);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& ti) {
    auto it = R().byType.find(std::type_index(ti));
    return it == R().byType.end() ? nullptr : it->second;
}

const std::deque<ComponentType>& ComponentRegistry::All() {
    return R().types;
}

RegisteredClass LookUpRegistered(const std::type_info& t) {
    if (const ComponentType* ct = ComponentRegistry::Find(t)) return {ct->name.c_str(), ct->tables};
    return {t.name(), &Reflect::Of<Component>()};
}

}  // namespace eng
