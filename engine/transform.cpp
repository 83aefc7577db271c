/*
 * Keeps world poses as a cache over the local values. A change marks the transform and its
 * descendants stale, and the next read of a world value refreshes parents before children. A
 * refreshed transform therefore does not sit under a stale parent, which lets marking stop at a
 * child that is already stale. Watched transforms are also queued once in a shared list that
 * TakeMoved empties.
 */
#include "engine/transform.h"

#include <algorithm>

#include "engine/gameobject.h"
#include "engine/world.h"

namespace eng {

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read while the old parent still counts; the setters below turn these back into local values
    // under the new one.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    if (parent_) parent_->RemoveChild(this);
    parent_ = parent;
    ++reparentings_;
    if (parent_) parent_->AddChild(this);
    Changed();
    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        // World scale 6 under a parent of scale 2 gives local 3; a parent scale of 0 leaves the
        // value undivided.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    World::Get().OnActiveChanged(owner_);
}

// An empty path gives this transform itself. Among siblings of the same name the first wins, and
// the search does not step back to another if the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_.items)
            if (c && c->owner_.name == part) {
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

namespace {
std::vector<Ref<GameObject>>& Moved() {
    static std::vector<Ref<GameObject>> moved;
    return moved;
}
}  // namespace

void Transform::MarkChanged() {
    stale_ = true;
    if (watchers_ && !moved_) {
        moved_ = true;
        Moved().emplace_back(&owner_);
    }
    for (Transform* c : children_.items)
        if (c && !c->stale_) c->MarkChanged();
}

void Transform::Watch(bool on) {
    if (!on) {
        if (watchers_) --watchers_;
        return;
    }
    // Watched from now on: a transform already marked reports at once.
    if (watchers_++ == 0 && stale_ && !moved_) {
        moved_ = true;
        Moved().emplace_back(&owner_);
    }
}

std::vector<Ref<GameObject>> Transform::TakeMoved() {
    std::vector<Ref<GameObject>> out;
    out.swap(Moved());
    for (auto& r : out)
        if (GameObject* o = r.get()) {
            // Both flags are cleared so that the next change is reported again: a transform left
            // stale would make Changed() return at once.
            o->transform.moved_ = false;
            o->transform.Refresh();  // keeps every marked transform's watched ones reported
        }
    return out;
}

// The same arithmetic as walking up the parents at every read, parents first.
void Transform::Refresh() const {
    if (!stale_) return;
    if (parent_) parent_->Refresh();
    Quat q = localRotation;
    Vec3 s = localScale;
    for (const Transform* p = parent_; p; p = p->parent_) {
        q = p->localRotation * q;
        s = Scale(s, p->localScale);
    }
    worldRotation_ = q;
    worldScale_ = s;
    worldPosition_ = parent_ ? parent_->TransformPoint(localPosition) : Vec3(localPosition);
    stale_ = false;
}

void Transform::SetRotation(Quat q) {
    localRotation = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q.Normalized();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then rotation, then offset: at (10, 0, 0), unrotated, with scale 2, the point (1, 0,
    // 0) lands at (12, 0, 0).
    return position() + rotation() * Scale(lossyScale(), local);
}

// Undoes TransformPoint in reverse order; an axis of zero scale gives 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 d = rotation().Inverse() * (world - position());
    Vec3 s = lossyScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::SetPosition(Vec3 p) {
    localPosition = parent_ ? parent_->InverseTransformPoint(p) : p;
}

}  // namespace eng
