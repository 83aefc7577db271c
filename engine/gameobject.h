// Scene objects: a name, tag, layer, active flag, transform and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace eng {

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    int layer = 0;
    Transform transform{*this};

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    // Comparing the tag: "Untagged" for objects without one.
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs Enabled() of the enabled components in the newly active hierarchy;
    // deactivating runs Disabled() and ends their sequences.
    void SetActive(bool on);

    // Components, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* AddComponent();
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    // By registered class name, nullptr when absent.
    Component* GetComponent(std::string_view typeName) const;

    uint64_t creationSerial() const { return serial_; }
    bool survivesSceneLoads() const { return survives_; }
    bool isBeingDestroyed() const { return destroying_; }
    // The index in the scene list of the scene it was built in (-1: survives loads).
    int sceneIndex() const { return sceneIndex_; }

    // Adds a component of a registered class by name (scene loader, console).
    Component* AddComponentByName(std::string_view typeName);
    // The world calls the component's hooks; used after a component is added by hand.
    void AttachComponent(std::unique_ptr<Component> c, const char* typeName, uint32_t hooks);

private:
    friend class World;
    friend class SceneBuilder;
    // For the scene builder: while building, flags change without hooks, which run once the
    // whole file is built.
    void SetBuilding(bool on) { building_ = on; }
    void SetActiveWhileBuilding(bool on) { activeSelf_ = on; }
    friend class Component;
    friend class ComponentLists;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool survives_ = false;
    bool destroying_ = false;
    bool building_ = false;  // being built from a file: hooks wait until it is complete
    int sceneIndex_ = -1;
    uint64_t serial_ = 0;
    size_t storeIndex_ = 0;  // position in the world's object list
    size_t tagSlot_ = 0;     // position in the world's list of its tag
    std::vector<std::unique_ptr<Component>> components_;
};

// The registered name of a class and its declared tables (those of Component, none, and the
// mangled name for a class that is not registered). The tables are built where the class
// registers, in its own .cpp, where every class its references name is complete.
struct RegisteredClass {
    const char* name;
    const Reflect::Tables* tables;
};
RegisteredClass LookUpRegistered(const std::type_info& t);

template <class T>
T* GameObject::AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    RegisteredClass registered = LookUpRegistered(typeid(T));
    c->tables_ = registered.tables;
    AttachComponent(std::move(c), registered.name, HookMaskOf<T>());
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform.children())
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>())
        out.push_back(t);
    for (Transform* child : transform.children())
        for (T* t : child->gameObject().GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
Object* fields::ResolveAs(GameObject& o) {
    if constexpr (std::is_same_v<T, GameObject>) {
        return &o;
    } else {
        return o.GetComponent<T>();
    }
}

}  // namespace eng
