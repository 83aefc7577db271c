/*
 * Applies tag, active-flag and component changes to a scene object and reports them to the World
 * once `serial_` is nonzero. Before that, they only alter the object's own fields. While
 * `building_` is set, activation and attachment reports are held back, but tag changes and
 * component listing still go through.
 */
#include "engine/gameobject.h"

#include "engine/registry.h"
#include "engine/world.h"

namespace eng {

GameObject::GameObject(std::string n) : name(std::move(n)) {
}

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string tag) {
    if (tag.empty()) tag = "Untagged";
    if (tag == tag_) return;
    // OnTagChanged runs when `tag_` already holds the new tag, so the old one is kept for it.
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (serial_) World::Get().OnTagChanged(*this, old);
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (serial_ && !building_) World::Get().OnActiveChanged(*this);
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const ComponentType* t = ComponentRegistry::Find(typeName);
    if (!t) return nullptr;
    for (auto& c : components_)
        if (!c->destroyed_ && t->is(*c)) return c.get();
    return nullptr;
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
    const ComponentType* t = ComponentRegistry::Find(typeName);
    return t ? t->add(*this) : nullptr;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, const char* typeName,
                                 uint32_t hooks) {
    c->owner_ = this;
    c->typeName_ = typeName;
    c->hooks_ = hooks;
    // One counter serves all objects, so serials start at 1 and follow attachment order across
    // them.
    static uint64_t attached = 0;
    c->serial_ = ++attached;
    // Taken before the move leaves `c` null; the component's heap address stays the same.
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (!serial_) return;
    World::Get().OnComponentListed(ref);
    if (!building_) World::Get().OnComponentAttached(ref);
}

}  // namespace eng
