// Where an object is: position, rotation and scale relative to its parent.
//
// The world pose is kept, worked out again only after the transform or one of its parents has
// changed, so reading it costs nothing while an object stands still. Change a local value by
// assigning the whole of it (`localPosition = p`, `localScale += d`): an assignment marks the
// transform and everything below it changed; a write to one coordinate alone would not.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/detail/hole_list.h"
#include "engine/math.h"
#include "engine/object.h"

namespace eng {

class GameObject;

// Position, rotation and scale relative to the parent, with world-space conversions.
class Transform {
public:
    // A local value: it reads as the value it holds; assigning it marks the transform changed.
    template <class T>
    class Local : public T {
    public:
        explicit Local(Transform& owner, const T& value = T()) : T(value), owner_(&owner) {}
        Local(const Local&) = delete;
        Local& operator=(const Local& v) { return *this = static_cast<const T&>(v); }
        // Setting the value it has already changes nothing: the transform and everything below
        // it keep their poses (an animation holding a limb still costs no pose work).
        Local& operator=(const T& v) {
            if (static_cast<const T&>(*this) == v) return *this;
            static_cast<T&>(*this) = v;
            owner_->Changed();
            return *this;
        }
        template <class U>
        Local& operator+=(const U& u) {
            return *this = static_cast<const T&>(*this) + u;
        }
        template <class U>
        Local& operator-=(const U& u) {
            return *this = static_cast<const T&>(*this) - u;
        }
        template <class U>
        Local& operator*=(const U& u) {
            return *this = static_cast<const T&>(*this) * u;
        }

    private:
        Transform* owner_;
    };

    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Local<Vec3> localPosition{*this};
    Local<Quat> localRotation{*this};
    Local<Vec3> localScale{*this, Vec3::One()};

    Transform* parent() const { return parent_; }
    // Re-parents; with `keepWorldPose` the world position and rotation stay as they were.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    // How many times any transform has changed parent: what was worked out from the hierarchy
    // holds while this stays.
    static uint64_t reparentings() { return reparentings_; }
    const std::vector<Transform*>& children() const {
        children_.Squeeze();
        return children_.items;
    }
    int childCount() const { return static_cast<int>(children_.count()); }
    Transform* GetChild(int i) const {
        children_.Squeeze();
        return children_.items.at(static_cast<size_t>(i));
    }
    // A child by name, or a path of names ("Panel/Text").
    Transform* Find(std::string_view path) const;
    Transform& root();

    Vec3 position() const {
        Refresh();
        return worldPosition_;
    }
    void SetPosition(Vec3 p);
    Quat rotation() const {
        Refresh();
        return worldRotation_;
    }
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    Vec3 localEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { localRotation = Quat::Euler(e); }
    Vec3 lossyScale() const {
        Refresh();
        return worldScale_;
    }

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
    void Rotate(Vec3 eulerDegrees) { localRotation = localRotation * Quat::Euler(eulerDegrees); }
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

    // For the physics: a watched transform reports each change of its world pose, its own or a
    // parent's, once until the reports are taken, so that a step looks only at what moved.
    void Watch(bool on);
    // The objects of watched transforms that changed since the last call.
    static std::vector<Ref<GameObject>> TakeMoved();

private:
    friend class World;
    // Marks this transform and everything below it changed. A transform already marked has
    // everything below it marked and its watched ones reported (cleaning goes parents first).
    void Changed() {
        if (!stale_) MarkChanged();
    }
    void MarkChanged();
    void Refresh() const;
    void AddChild(Transform* c) { children_.Add(c); }
    void RemoveChild(Transform* c) { children_.Remove(c); }
    static inline uint64_t reparentings_ = 0;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    size_t siblingSlot_ = 0;  // where this transform is in its parent's children
    // Children in the order they came; taking one out leaves a hole (constant time, whatever
    // the number of siblings), and the holes are squeezed out before the list is read.
    mutable detail::HoleList<Transform, &Transform::siblingSlot_> children_;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_;
    mutable bool stale_ = true;  // the world pose above must be worked out again
    bool moved_ = false;         // reported and not taken yet
    uint32_t watchers_ = 0;
};

}  // namespace eng
