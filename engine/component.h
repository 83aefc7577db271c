// A behaviour attached to a scene object. The world calls its hooks at fixed moments of the frame;
// a hook that a class does not override costs nothing, because only classes that override a
// per-frame hook are put on that hook's list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string_view>
#include <typeinfo>

#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
class Gui;
struct PointerEvent;

enum HookBits : uint32_t {
    kHookFrame = 1u << 0,
    kHookLateFrame = 1u << 1,
    kHookPhysicsStep = 1u << 2,
    kHookDrawGui = 1u << 3,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    // Enabling runs Enabled() at once when the object is active; disabling runs Disabled().
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Runs the sequence owned by this component; its first step runs at once.
    void StartSequence(Sequence seq);
    // Ends every sequence this component owns.
    void StopAllSequences();
    // Runs an operation of this component after `delay` seconds of scaled time.
    template <class C>
    void Invoke(void (C::*method)(), float delay) {
        C* self = static_cast<C*>(this);
        ScheduleInvoke([self, method] { (self->*method)(); }, delay);
    }
    void CancelInvokes();

    // The fields a scene sets and the operations buttons call, as declared once for the class
    // (BRASTION_FIELDS / BRASTION_HANDLERS); empty when it declares none.
    const FieldTable& fieldTable() const { return tables_->fields; }
    const HandlerTable& handlerTable() const { return tables_->handlers; }

    // Hooks, named after the moments the game's behaviour is described in.
    virtual void Created() {}
    virtual void Enabled() {}
    virtual void Disabled() {}
    virtual void FirstFrame() {}
    virtual void Frame() {}
    virtual void LateFrame() {}
    virtual void PhysicsStep() {}
    virtual void TriggerEnter(Collider&) {}
    virtual void TriggerStay(Collider&) {}
    virtual void TriggerExit(Collider&) {}
    virtual void CollisionEnter(Collider&) {}
    virtual void PointerDown(const PointerEvent&) {}
    virtual void PointerUp(const PointerEvent&) {}
    virtual void PointerDrag(const PointerEvent&) {}
    // Draws and changes nothing else: it is not called while no GUI is read.
    virtual void DrawGui(Gui&) {}
    virtual void Destroyed() {}

    // Components come from slabs of their own, one run per size, so the world's per-frame passes
    // walk memory that lies close together rather than heap blocks scattered among everything
    // else (see component_alloc.cpp). Like the world, this is for the main thread only.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept;

    // Set by the registry when the component is added.
    uint32_t hookMask() const { return hooks_; }
    const char* typeName() const { return typeName_; }

private:
    friend class GameObject;
    friend class World;
    friend class ComponentLists;
    friend class SceneBuilder;
    // For the scene builder: the enabled flag as the file sets it, before any hook runs.
    void SetEnabledWhileBuilding(bool on);
    void ScheduleInvoke(std::function<void()> fn, float delay);

    GameObject* owner_ = nullptr;
    const Reflect::Tables* tables_ = &Reflect::Of<Component>();  // the class's, set when added
    const char* typeName_ = "";
    uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool enabledCalled_ = false;                   // Enabled() ran and Disabled() has not yet
    bool listedAll_ = false, listedLive_ = false;  // in the world's lists by type
    uint64_t serial_ = 0;                          // attachment order
    int32_t listIndex_[4] = {-1, -1, -1, -1};
};

// Which per-frame hooks class T overrides, found at compile time.
template <class T>
constexpr uint32_t HookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Frame), void (Component::*)()>) m |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::LateFrame), void (Component::*)()>)
        m |= kHookLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::PhysicsStep), void (Component::*)()>)
        m |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::DrawGui), void (Component::*)(Gui&)>)
        m |= kHookDrawGui;
    return m;
}

// dynamic_cast<T*>(c), remembered by the class of c: the T part of an object of one class lies
// at the same place in every object of that class, while a dynamic_cast (a failed one above
// all) walks the class tree comparing type names. The last classes seen are remembered per T.
template <class T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    struct Seen {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool is = false;
    };
    constexpr unsigned kRemembered = 16;
    static thread_local Seen seen[kRemembered];
    static thread_local unsigned next = 0;
    const std::type_info* type = &typeid(*c);
    Seen* s = nullptr;
    for (Seen& e : seen)
        if (e.type == type) {
            s = &e;
            break;
        }
    if (!s) {
        s = &seen[next];
        next = (next + 1) % kRemembered;
        T* t = dynamic_cast<T*>(c);
        s->type = type;
        s->is = t != nullptr;
        s->offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0;
    }
    return s->is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s->offset) : nullptr;
}

}  // namespace eng

// Reference fields resolve through GameObject, so its definition comes with every component.
#include "engine/gameobject.h"
