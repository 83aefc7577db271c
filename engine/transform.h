// Where an object is: position, rotation and scale relative to its parent.
#pragma once

#include <string_view>
#include <vector>

#include "engine/math.h"

namespace eng {

class GameObject;

// Position, rotation and scale relative to the parent, with world-space conversions.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::One();

    Transform* parent() const { return parent_; }
    // Re-parents; with `keepWorldPose` the world position and rotation stay as they were.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    // A child by name, or a path of names ("Panel/Text").
    Transform* Find(std::string_view path) const;
    Transform& root();

    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    Vec3 localEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { localRotation = Quat::Euler(e); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
    void Rotate(Vec3 eulerDegrees) { localRotation = localRotation * Quat::Euler(eulerDegrees); }
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

private:
    friend class World;
    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace eng
