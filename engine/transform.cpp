#include "engine/transform.h"

#include <algorithm>

#include "engine/gameobject.h"
#include "engine/world.h"

namespace eng {

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    World::Get().OnActiveChanged(owner_);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_.name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (Transform* p = parent_; p; p = p->parent_)
        s = Scale(s, p->localScale);
    return s;
}

Quat Transform::rotation() const {
    Quat q = localRotation;
    for (Transform* p = parent_; p; p = p->parent_)
        q = p->localRotation * q;
    return q;
}

void Transform::SetRotation(Quat q) {
    localRotation = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q.Normalized();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return position() + rotation() * Scale(lossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 d = rotation().Inverse() * (world - position());
    Vec3 s = lossyScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 p) {
    localPosition = parent_ ? parent_->InverseTransformPoint(p) : p;
}

}  // namespace eng
