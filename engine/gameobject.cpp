#include "engine/gameobject.h"

#include <algorithm>
#include <deque>

#include "engine/registry.h"
#include "engine/world.h"

namespace eng {

// ---- Transform ----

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

// ---- GameObject ----

GameObject::GameObject(std::string n) : name(std::move(n)) {
}

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string tag) {
    if (tag.empty()) tag = "Untagged";
    if (tag == tag_) return;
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
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (serial_ && !building_) World::Get().OnComponentAttached(ref);
}

const char* RegisteredTypeName(const std::type_info& t) {
    const ComponentType* ct = ComponentRegistry::Find(t);
    return ct ? ct->name.c_str() : t.name();
}

// ---- Component ----

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform;
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_ && owner_->serial_ && !owner_->building_)
        World::Get().OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::StartSequence(Sequence seq) {
    World::Get().StartSequence(*this, std::move(seq));
}
void Component::StopAllSequences() {
    World::Get().StopSequences(*this);
}
void Component::ScheduleInvoke(std::function<void()> fn, float delay) {
    World::Get().ScheduleInvoke(*this, std::move(fn), delay);
}
void Component::CancelInvokes() {
    World::Get().CancelInvokes(*this);
}

// ---- Registry ----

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

}  // namespace eng
