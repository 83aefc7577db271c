// Result callbacks shared by the queries, the contact events and the character mover: which
// collider a Bullet result names, and the filters that pick the colliders a test may report.
#pragma once

#include <vector>

#include "engine/detail/physics_world.h"

namespace eng::detail {

// The collider a contact, ray or sweep result names: a child of a compound by its index, else
// the object's own shape.
inline ColliderState* Resolve(const btCollisionObject* o, int childIndex) {
    const btCollisionShape* s = o->getCollisionShape();
    if (s->isCompound()) {
        auto* c = static_cast<const btCompoundShape*>(s);
        if (childIndex < 0 || childIndex >= c->getNumChildShapes()) return nullptr;
        return static_cast<ColliderState*>(c->getChildShape(childIndex)->getUserPointer());
    }
    return static_cast<ColliderState*>(s->getUserPointer());
}

// The collider of a collision object that has one shape of its own; null for bodies.
inline ColliderState* OwnShapeState(const btBroadphaseProxy* proxy) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* s = o->getCollisionShape();
    return s->isCompound() ? nullptr : static_cast<ColliderState*>(s->getUserPointer());
}

inline bool IsBody(const btBroadphaseProxy* proxy) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getCollisionShape()->isCompound();
}

// Everything touching a collision object, with a filter on the collider found. When the object
// is a ball (`ballRadius` >= 0), a collider whose bounds lie inside it touches it for certain
// and needs no closer test.
template <class Accept>
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    TouchCallback(const btCollisionObject* self, Accept accept) : self(self), accept(accept) {}
    const btCollisionObject* self;
    Accept accept;
    btVector3 ballCentre{0, 0, 0};
    btScalar ballRadius = -1;
    mutable std::vector<ColliderState*> hits;  // may repeat

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_clientObject == self) return false;
        if (IsBody(proxy)) return true;  // its children are filtered one by one
        ColliderState* cs = OwnShapeState(proxy);
        if (!cs || !accept(*cs)) return false;
        if (ballRadius >= 0) {
            btVector3 far = (proxy->m_aabbMin - ballCentre).absolute();
            far.setMax((proxy->m_aabbMax - ballCentre).absolute());
            if (far.length2() <= ballRadius * ballRadius) {
                hits.push_back(cs);
                return false;
            }
        }
        return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > kTouch) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        // For a compound the wrapper carries the child shape that was touched.
        auto* cs = static_cast<ColliderState*>(other->getCollisionShape()->getUserPointer());
        if (cs && accept(*cs)) hits.push_back(cs);
        return 0;
    }
};

inline std::vector<ColliderState*> SortedUnique(std::vector<ColliderState*> v) {
    std::sort(v.begin(), v.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->serial < b->serial; });
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
    explicit RayCallback(uint32_t mask, const GameObject* ignored = nullptr)
        : mask(mask), ignored(ignored) {}
    uint32_t mask;
    const GameObject* ignored;  // with its children
    ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};

    bool Accept(const ColliderState& cs) const {
        return !cs.isTrigger() && (mask & LayerBit(cs.collider->gameObject().layer)) &&
               !(ignored && IsInHierarchyOf(cs.collider->gameObject(), *ignored));
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (IsBody(proxy)) return true;
        ColliderState* cs = OwnShapeState(proxy);
        return cs && Accept(*cs);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* cs = Resolve(r.m_collisionObject, child);
        if (!cs || !Accept(*cs)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = cs;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// The collision objects whose bounds a ray crosses, with the fraction of the ray at which it
// enters them. Bullet's ray traversal does not stop at the nearest hit, so the exact tests run

}  // namespace eng::detail
