#include "engine/detail/physics_world.h"

#include "engine/log.h"
#include "engine/time.h"

namespace eng {

namespace {

constexpr float kMinSize = 1e-4f;  // smallest shape dimension handed to Bullet
constexpr float kMinMass = 1e-4f;  // a dynamic body never gets infinite mass
constexpr float kAngularDrag = 0.05f;
constexpr size_t kRebalanceBatch = 256;
// The rebuild splits the leaves top down and joins only this few bottom up: joining bottom up
// costs the cube of the leaves it joins, a top-down split only their number and its logarithm.
constexpr int kBottomUpLeaves = 16;

// Used only as a weight for sharing a body's mass among its colliders. A box with half extents
// 0.5, 1 and 0.5 gives 8 * 0.25 = 2. An unknown shape counts as 0, and RebuildBody copes with a
// total of 0.
float Volume(const ColliderState& cs) {
    const btCollisionShape* s = cs.shape.get();
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return 8 * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(s)->getRadius();
            return 4.0f / 3.0f * kPi * r * r * r;
        }
        // Bullet's half height covers the cylinder alone, so the two caps are added as one full
        // ball. With radius 0.5 and a cylinder of length 1 this gives about 0.785 + 0.524 = 1.309.
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            float r = c->getRadius(), h = 2 * c->getHalfHeight();
            return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
        }
        default:
            return 0;
    }
}

}  // namespace

namespace {
// The comma expression makes the registration call part of a static initialiser, so it runs at
// program start without anyone calling it.
[[maybe_unused]] const bool g_physicsInstalled =
    (World::Get().SetPhysics(&PhysicsWorld::Get()), true);
}  // namespace

PhysicsWorld::PhysicsWorld() {
    world_.setGravity(Bt(Physics::gravity()));
    // Static colliders are kept up to date by hand when game code moves them.
    world_.setForceUpdateAllAabbs(false);
}

// ---- registration ----

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.state_) return;
    if (!c.serial_) c.serial_ = NextSerial();
    auto cs = std::make_unique<ColliderState>();
    cs->collider = &c;
    cs->serial = c.serial_;
    if (dynamic_cast<CharacterBody*>(&c))
        cs->kind = ShapeKind::Character;
    else if (dynamic_cast<SphereCollider*>(&c))
        cs->kind = ShapeKind::Sphere;
    else if (dynamic_cast<CapsuleCollider*>(&c))
        cs->kind = ShapeKind::Capsule;
    else if (dynamic_cast<BoxCollider*>(&c))
        cs->kind = ShapeKind::Box;
    else
        return;  // a collider class without a shape of its own
    c.state_ = cs.get();
    c.transform().Watch(true);
    auto& on = collidersOn_[&c.gameObject()];
    on.clear();
    for (auto& component : c.gameObject().components())
        if (auto* k = ComponentCast<Collider>(component.get()); k && k->state_) on.push_back(k);
    pending_.push_back(cs->serial);
    colliders_[cs->serial] = std::move(cs);
}

void PhysicsWorld::RemoveCollider(Collider& c, bool withEvents) {
    ColliderState* cs = c.state_;
    if (!cs) return;
    const uint64_t serial = cs->serial;
    BodyState* body = cs->placed && !cs->object ? cs->body : nullptr;
    Unplace(*cs);
    if (body) RebuildBody(*body);
    c.state_ = nullptr;
    c.transform().Watch(false);
    // Its object may be going: only its own entry is touched, not the other components.
    if (auto on = collidersOn_.find(&c.gameObject()); on != collidersOn_.end()) {
        std::erase(on->second, &c);
        if (on->second.empty()) collidersOn_.erase(on);
    }
    std::vector<TriggerPair> ended;
    for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
        if (it->first.first == serial || it->first.second == serial) {
            ended.push_back(it->second);
            it = triggerPairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = contactPairs_.begin(); it != contactPairs_.end();)
        it = it->first == serial || it->second == serial ? contactPairs_.erase(it) : std::next(it);
    colliders_.erase(serial);
    ForgetSyncIfEmpty();
    // The collider itself is still alive here, inside its own Disabled hook.
    if (withEvents)
        for (auto& p : ended)
            DeliverPair(p, &Component::TriggerExit);
}

void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
    if (rb.state_) return;
    if (!rb.serial_) rb.serial_ = NextSerial();
    GameObject& o = rb.gameObject();
    // The second Rigidbody keeps a null state, so Ready returns null for it.
    if (bodyByObject_.count(&o)) {
        Log::Warning("object '" + o.name + "' has a second Rigidbody; only the first is used");
        return;
    }
    auto bs = std::make_unique<BodyState>();
    bs->rb = &rb;
    bs->serial = rb.serial_;
    // Mass 1 and the empty shape are placeholders. RebuildBody sets the real shape and ApplyParams
    // the real mass before the body enters the world.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &bs->empty, bs->unitInertia);
    bs->body = std::make_unique<btRigidBody>(info);
    // Gravity is set per body in ApplyParams. Without this flag Bullet would overwrite it with the
    // world's gravity when the body is added, and useGravity would have no effect.
    bs->body->setFlags(bs->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.state_ = bs.get();
    rb.transform().Watch(true);
    bodyByObject_[&o] = bs.get();
    dirtyBodies_.insert(bs->serial);
    // The colliders below it now move with it.
    for (Collider* c : o.GetComponentsInChildren<Collider>())
        if (c->state_) pending_.push_back(c->serial_);
    bodies_[bs->serial] = std::move(bs);
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb) {
    BodyState* bs = rb.state_;
    if (!bs) return;
    ++revision_;
    // The body may be using a child's own shape directly, so it lets go of it before the children
    // leave.
    bs->body->setCollisionShape(&bs->empty);
    // Done by hand and not through Unplace, which would erase from this same list during the loop.
    // The colliders are queued to be placed again, as static ones or under a body further up.
    for (ColliderState* cs : bs->children) {
        bs->compound.removeChildShape(cs->shape.get());
        cs->placed = false;
        cs->body = nullptr;
        pending_.push_back(cs->serial);
    }
    // Triggers keep their collision object and only forget the body. The queued Reconcile places
    // them anew only if another body further up now claims them or their fields changed.
    for (ColliderState* cs : bs->triggers) {
        cs->body = nullptr;
        pending_.push_back(cs->serial);
    }
    // The world and the loose list hold plain pointers to the body, so both must drop it before
    // bodies_.erase frees it.
    if (bs->inWorld) world_.removeRigidBody(bs->body.get());
    Unloosen(*bs->body);
    const uint64_t serial = bs->serial;
    bodyByObject_.erase(&rb.gameObject());
    dirtyBodies_.erase(serial);
    rb.state_ = nullptr;
    rb.transform().Watch(false);
    bodies_.erase(serial);
    ForgetSyncIfEmpty();
}

// ---- shapes and placement ----

ShapeParams PhysicsWorld::ParamsOf(const ColliderState& cs) const {
    const Collider& c = *cs.collider;
    ShapeParams p;
    p.center = c.center;
    p.scale = c.transform().lossyScale();
    p.trigger = c.isTrigger;
    switch (cs.kind) {
        case ShapeKind::Box:
            p.dims = static_cast<const BoxCollider&>(c).size;
            break;
        case ShapeKind::Sphere:
            p.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0};
            break;
        case ShapeKind::Capsule: {
            auto& k = static_cast<const CapsuleCollider&>(c);
            p.dims = {k.radius, k.height, 0};
            break;
        }
        // A character is always solid here: its isTrigger field is ignored.
        case ShapeKind::Character: {
            auto& k = static_cast<const CharacterBody&>(c);
            p.dims = {k.radius, k.height, 0};
            p.trigger = false;
            break;
        }
    }
    return p;
}

bool PhysicsWorld::SettingsChanged(const ColliderState& cs) const {
    const Collider& c = *cs.collider;
    const ShapeParams& p = cs.params;
    switch (cs.kind) {
        case ShapeKind::Box:
            return !(p.center == c.center) || p.trigger != c.isTrigger ||
                   !(p.dims == static_cast<const BoxCollider&>(c).size);
        case ShapeKind::Sphere:
            return !(p.center == c.center) || p.trigger != c.isTrigger ||
                   p.dims.x != static_cast<const SphereCollider&>(c).radius;
        case ShapeKind::Capsule: {
            auto& k = static_cast<const CapsuleCollider&>(c);
            return !(p.center == c.center) || p.trigger != c.isTrigger || p.dims.x != k.radius ||
                   p.dims.y != k.height;
        }
        case ShapeKind::Character: {
            auto& k = static_cast<const CharacterBody&>(c);
            return !(p.center == c.center) || p.dims.x != k.radius || p.dims.y != k.height;
        }
    }
    return true;
}

std::unique_ptr<btConvexShape> PhysicsWorld::BuildShape(ShapeKind kind, const ShapeParams& p) {
    // A mirrored object has a negative scale, but a shape needs positive sizes. OwnPose and
    // LocalInBody keep the sign, so the centre still moves to the mirrored side.
    Vec3 s = Abs(p.scale);
    switch (kind) {
        case ShapeKind::Box: {
            Vec3 h = Scale(Abs(p.dims), s) * 0.5f;
            return std::make_unique<btBoxShape>(btVector3(
                std::max(h.x, kMinSize), std::max(h.y, kMinSize), std::max(h.z, kMinSize)));
        }
        // A ball can't be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 1)
        // becomes 1.5.
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(std::fabs(p.dims.x) * MaxOf(s.x, s.y, s.z), kMinSize));
        case ShapeKind::Capsule:
        case ShapeKind::Character: {
            // Bullet wants the length of the cylinder without the caps: height 2 and radius 0.5
            // give 1. When the height is less than twice the radius the length is 0 and the
            // capsule becomes a ball.
            float r = std::max(std::fabs(p.dims.x) * std::max(s.x, s.z), kMinSize);
            float h = std::fabs(p.dims.y) * s.y;
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        }
    }
    return nullptr;
}

btTransform PhysicsWorld::OwnPose(const ColliderState& cs, Vec3 position, Quat rotation) {
    // The offset turns with the object for characters too; only the capsule itself is kept
    // upright.
    Vec3 centre = position + rotation * Scale(cs.params.scale, cs.params.center);
    // A character's capsule stays upright.
    Quat r = cs.isCharacter() ? Quat::Identity() : rotation;
    return btTransform(Bt(r), Bt(centre));
}

// The collider's pose relative to the Rigidbody's object, built from world rotations and positions
// only. Scale is already in the offset and the shape, so it must not enter the transforms.
btTransform PhysicsWorld::LocalInBody(const ColliderState& cs, const BodyState& bs) const {
    const Transform& ct = cs.collider->transform();
    btTransform offset = Translation(Scale(cs.params.scale, cs.params.center));
    if (&ct == &bs.rb->transform()) return offset;
    const Transform& bt = bs.rb->transform();
    btTransform body(Bt(bt.rotation()), Bt(bt.position()));
    btTransform own(Bt(ct.rotation()), Bt(ct.position()));
    return body.inverse() * own * offset;
}

BodyState* PhysicsWorld::BodyFor(const ColliderState& cs) const {
    if (cs.isCharacter() || bodyByObject_.empty()) return nullptr;
    for (const Transform* t = &cs.collider->transform(); t; t = t->parent()) {
        auto it = bodyByObject_.find(&t->gameObject());
        if (it != bodyByObject_.end()) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::Reconcile(ColliderState& cs) {
    // The settings compared one by one and the scale alone read from the transform: the same
    // test as ParamsOf(cs) == cs.params.
    const bool same = cs.placed && !SettingsChanged(cs) &&
                      cs.collider->transform().lossyScale() == cs.params.scale;
    const ShapeParams p = same ? cs.params : ParamsOf(cs);
    BodyState* body = BodyFor(cs);
    bool asChild = body && !p.trigger;
    bool wasChild = cs.placed && !cs.object;
    if (!same || body != cs.body || asChild != wasChild) {
        Unplace(cs);
        cs.params = p;
        cs.shape = BuildShape(cs.kind, p);
        cs.shape->setUserPointer(&cs);
        if (cs.isCharacter()) {
            auto* capsule = static_cast<const btCapsuleShape*>(cs.shape.get());
            cs.uprightRadius = capsule->getRadius();
            cs.uprightHalf = capsule->getHalfHeight();
        }
        Place(cs, body);
        return;
    }
    if (asChild) {
        btTransform local = LocalInBody(cs, *body);
        bool moved = (local.getOrigin() - cs.local.getOrigin()).length2() > 1e-10f ||
                     std::fabs(local.getRotation().dot(cs.local.getRotation())) < 1 - 1e-7f;
        if (moved) {
            cs.local = local;
            dirtyBodies_.insert(body->serial);
        }
    } else {
        UpdateOwnPose(cs);
    }
}

void PhysicsWorld::Place(ColliderState& cs, BodyState* body) {
    ++revision_;
    cs.placed = true;
    cs.body = body;
    if (body && !cs.isTrigger()) {
        cs.local = LocalInBody(cs, *body);
        auto& ch = body->children;
        ch.insert(std::upper_bound(ch.begin(), ch.end(), &cs,
                                   [](const ColliderState* a, const ColliderState* b) {
                                       return a->serial < b->serial;
                                   }),
                  &cs);
        dirtyBodies_.insert(body->serial);
        return;
    }
    if (body) body->triggers.push_back(&cs);
    if (cs.isTrigger()) triggers_[cs.serial] = &cs;
    // Filed once the object below has its pose.
    struct FileOnReturn {
        PhysicsWorld* w;
        ColliderState* cs;
        ~FileOnReturn() {
            if (cs->isTrigger() && !cs->body && cs->object) w->FileFixedTrigger(*cs);
        }
    } fileOnReturn{this, &cs};
    cs.seen.Take(cs.collider->transform());
    btTransform pose = OwnPose(cs, cs.seen.position, cs.seen.rotation);
    if (cs.isCharacter()) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, cs.shape.get());
        info.m_startWorldTransform = pose;
        auto b = std::make_unique<btRigidBody>(info);
        b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->setActivationState(DISABLE_DEACTIVATION);
        world_.addRigidBody(b.get());
        b->setUserIndex(++order_);
        characters_[cs.serial] = &cs;
        charactersGrouped_ = false;
        // Placed with bare bounds: the step sets them with the contact margin.
        cs.bounded.setOrigin(btVector3(std::numeric_limits<btScalar>::quiet_NaN(), 0, 0));
        cs.object = std::move(b);
        crowd_.Insert(cs);
        return;
    }
    cs.carried = false;
    if (!cs.isTrigger())
        for (const Transform* t = &cs.collider->transform(); t && !cs.carried; t = t->parent())
            cs.carried = t->gameObject().GetComponent<CharacterBody>() != nullptr;
    if (cs.carried) carried_[cs.serial] = &cs;
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(cs.shape.get());
    o->setWorldTransform(pose);
    // Static and trigger objects are never simulated; their bounds are updated by hand.
    o->setActivationState(ISLAND_SLEEPING);
    if (cs.isTrigger()) {
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
        AddStatic(*o, btBroadphaseProxy::SensorTrigger, 0);
    } else {
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        AddStatic(*o, btBroadphaseProxy::StaticFilter,
                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    cs.object = std::move(o);
}

void PhysicsWorld::Unplace(ColliderState& cs) {
    if (!cs.placed) return;
    ++revision_;
    if (cs.object) {
        if (cs.isCharacter()) {
            crowd_.Remove(cs);
            world_.removeCollisionObject(cs.object.get());
        } else
            RemoveStatic(*cs.object);
        cs.object.reset();
        UnfileFixedTrigger(cs);
        triggers_.erase(cs.serial);
        carried_.erase(cs.serial);
        if (characters_.erase(cs.serial)) charactersGrouped_ = false;
        if (cs.body) {
            auto& tr = cs.body->triggers;
            tr.erase(std::remove(tr.begin(), tr.end(), &cs), tr.end());
        }
    } else if (cs.body) {
        BodyState& bs = *cs.body;
        auto& ch = bs.children;
        ch.erase(std::remove(ch.begin(), ch.end(), &cs), ch.end());
        // The body must not keep the shape that is about to be replaced.
        bs.compound.removeChildShape(cs.shape.get());
        if (bs.body->getCollisionShape() == cs.shape.get()) {
            bs.body->setCollisionShape(&bs.empty);
            if (bs.inWorld)
                broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(
                    bs.body->getBroadphaseHandle(), &dispatcher_);
        }
        dirtyBodies_.insert(bs.serial);
    }
    cs.body = nullptr;
    cs.placed = false;
}

// A static or trigger object goes into the broadphase only, not into the world's list of
// objects: every step walks that list, and the step must not grow with what never moves. Queries
// and contacts find objects through the broadphase, so they see it all the same.
void PhysicsWorld::AddStatic(btCollisionObject& o, int group, int mask) {
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    o.setBroadphaseHandle(broadphase_.createProxy(mn, mx, o.getCollisionShape()->getShapeType(), &o,
                                                  group, mask, &dispatcher_));
    o.setUserIndex(++order_);
    Loosen(o);
}

// An object's place in the loose list is its user index 2 (-1: not listed).
void PhysicsWorld::Loosen(btCollisionObject& o) {
    if (o.getUserIndex2() >= 0) return;
    ++looseRevision_;
    o.setUserIndex2(static_cast<int>(loose_.size()));
    loose_.push_back(&o);
}

void PhysicsWorld::Unloosen(btCollisionObject& o) {
    const int at = o.getUserIndex2();
    if (at < 0) return;
    ++looseRevision_;
    o.setUserIndex2(-1);
    btCollisionObject* last = loose_.back();
    loose_.pop_back();
    if (last != &o) {
        loose_[static_cast<size_t>(at)] = last;
        last->setUserIndex2(at);
    }
}

// Static objects that stood still long enough are in the fixed tree; the bodies stay listed.
void PhysicsWorld::PruneLoose() {
    // Runs backwards because Unloosen fills the gap with the last entry, which has then already
    // been looked at.
    for (size_t i = loose_.size(); i-- > 0;) {
        btCollisionObject* o = loose_[i];
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (o->getInternalType() != btCollisionObject::CO_RIGID_BODY &&
            (!proxy || proxy->stage == Broadphase::STAGECOUNT))
            Unloosen(*o);
    }
}

void PhysicsWorld::RemoveStatic(btCollisionObject& o) {
    Unloosen(o);
    if (btBroadphaseProxy* bp = o.getBroadphaseHandle()) {
        // The pairs refer to the proxy, so they are cleared before it is destroyed.
        broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(bp, &dispatcher_);
        broadphase_.destroyProxy(bp, &dispatcher_);
        o.setBroadphaseHandle(nullptr);
    }
}

// ---- the crowd of characters ----

uint64_t Crowd::KeyAt(const ColliderState& cs) {
    const btVector3& p = cs.object->getWorldTransform().getOrigin();
    return Key(Cell(p.x()), Cell(p.z()));
}

void Crowd::Insert(ColliderState& cs) {
    cs.crowdCell = KeyAt(cs);
    cs.inCrowd = true;
    cells_[cs.crowdCell].push_back(&cs);
    maxRadius_ =
        std::max(maxRadius_, static_cast<const btCapsuleShape*>(cs.shape.get())->getRadius());
}

void Crowd::Remove(ColliderState& cs) {
    if (!cs.inCrowd) return;
    cs.inCrowd = false;
    auto it = cells_.find(cs.crowdCell);
    if (it == cells_.end()) return;
    auto& list = it->second;
    list.erase(std::find(list.begin(), list.end(), &cs));
    if (list.empty()) cells_.erase(it);
}

void Crowd::Update(ColliderState& cs) {
    if (!cs.inCrowd || KeyAt(cs) == cs.crowdCell) return;
    Remove(cs);
    Insert(cs);
}

void PhysicsWorld::UpdateOwnPose(ColliderState& cs) {
    if (!cs.seen.Take(cs.collider->transform())) return;
    cs.object->setWorldTransform(OwnPose(cs, cs.seen.position, cs.seen.rotation));
    SetOwnBounds(cs);
    if (cs.isCharacter()) {
        cs.bounded = cs.object->getWorldTransform();
        crowd_.Update(cs);
    } else {
        Loosen(*cs.object);
    }
    if (cs.fixedTriggerLeaf) FileFixedTrigger(cs);
}

// What Bullet's updateSingleAabb sets for an object of its own whose bounds do not turn with it
// (a character's upright capsule, a ball): the shape's bounds widened by the contact margin,
// without the shape's virtual call and the checks for other kinds of objects. Other shapes, and
// bounds Bullet would refuse as a fault of a moving object, go through Bullet.
void PhysicsWorld::SetOwnBounds(ColliderState& cs) {
    btCollisionObject& o = *cs.object;
    btVector3 extent;
    if (cs.isCharacter()) {
        const btScalar r = cs.uprightRadius;
        extent.setValue(r, r + cs.uprightHalf, r);
    } else if (cs.kind == ShapeKind::Sphere) {
        const btScalar r = cs.shape->getMargin();
        extent.setValue(r, r, r);
    } else {
        world_.updateSingleAabb(&o);
        return;
    }
    const btVector3& centre = o.getWorldTransform().getOrigin();
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                           gContactBreakingThreshold);
    btVector3 mn = centre - extent, mx = centre + extent;
    mn -= margin;
    mx += margin;
    if (!o.getBroadphaseHandle() || !(o.isStaticObject() || (mx - mn).length2() < btScalar(1e12))) {
        world_.updateSingleAabb(&o);
        return;
    }
    broadphase_.setAabb(o.getBroadphaseHandle(), mn, mx, &dispatcher_);
}

void PhysicsWorld::PlacePending() {
    std::vector<uint64_t> list;
    list.swap(pending_);
    for (uint64_t serial : list)
        if (ColliderState* cs = Find(serial)) Reconcile(*cs);
    RebuildDirtyBodies();
    // A tree grown by many single inserts (a scene load) is slow to search until the steps
    // have rebalanced it; rebuild it at once. New leaves all go into the dynamic tree: the
    // fixed one, of what stood still, is left as it is.
    if (list.size() >= kRebalanceBatch)
        broadphase_.m_sets[Broadphase::DYNAMIC_SET].optimizeTopDown(kBottomUpLeaves);
}

void PhysicsWorld::RebuildDirtyBodies() {
    while (!dirtyBodies_.empty()) {
        uint64_t serial = *dirtyBodies_.begin();
        // Taken out before the rebuild, so a body marked again meanwhile gets another turn.
        // Serials of removed bodies are skipped.
        dirtyBodies_.erase(dirtyBodies_.begin());
        auto it = bodies_.find(serial);
        if (it != bodies_.end()) RebuildBody(*it->second);
    }
}

void PhysicsWorld::RebuildBody(BodyState& bs) {
    ++revision_;
    dirtyBodies_.erase(bs.serial);
    btCompoundShape& comp = bs.compound;
    while (comp.getNumChildShapes() > 0)
        comp.removeChildShapeByIndex(comp.getNumChildShapes() - 1);
    btRigidBody& b = *bs.body;
    btCollisionShape* shape;
    if (bs.children.empty()) {
        bs.principal.setIdentity();
        bs.unitInertia = btVector3(0.1f, 0.1f, 0.1f);  // a ball of 1 kg and 0.5 m
        shape = &bs.empty;
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else if (bs.children.size() == 1) {
        // One collider: its own shape, so that Bullet's motion clamping (convex shapes only)
        // keeps a fast body from passing through thin walls.
        ColliderState* cs = bs.children.front();
        bs.principal = cs->local;
        cs->shape->calculateLocalInertia(1, bs.unitInertia);
        shape = cs->shape.get();
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
        // Mass spread by volume gives the centre of mass and the inertia.
        std::vector<btScalar> masses;
        float total = 0;
        for (ColliderState* cs : bs.children)
            total += Volume(*cs);
        btCompoundShape tmp(false);
        for (ColliderState* cs : bs.children) {
            tmp.addChildShape(cs->local, cs->shape.get());
            masses.push_back(total > 0 ? Volume(*cs) / total
                                       : 1.0f / static_cast<float>(bs.children.size()));
        }
        tmp.calculatePrincipalAxisTransform(masses.data(), bs.principal, bs.unitInertia);
        btTransform toBody = bs.principal.inverse();
        for (ColliderState* cs : bs.children)
            comp.addChildShape(toBody * cs->local, cs->shape.get());
        shape = &comp;
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    b.setCollisionShape(shape);
    // A fast body sweeps a ball a little smaller than its thinnest side along its motion.
    if (!bs.children.empty()) {
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 half = (mx - mn) * 0.5f;
        float thin = std::max(half[half.minAxis()], kMinSize);
        b.setCcdMotionThreshold(thin * 0.5f);
        b.setCcdSweptSphereRadius(thin * 0.8f);
    } else {
        b.setCcdMotionThreshold(0);
    }
    bs.seen.Take(bs.rb->transform());
    btTransform pose = btTransform(Bt(bs.seen.rotation), Bt(bs.seen.position)) * bs.principal;
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    if (!bs.inWorld) {
        Loosen(b);
        ApplyParams(bs, true);
        world_.addRigidBody(&b);
        b.setUserIndex(++order_);
        bs.inWorld = true;
        ApplyParams(bs, true);
    } else {
        ApplyParams(bs, true);
        world_.updateSingleAabb(&b);
        broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(b.getBroadphaseHandle(),
                                                                   &dispatcher_);
    }
    if (!bs.kinematic) b.activate(true);
}

// Passes on only the fields that differ from the last applied ones, so it is cheap to call before
// each step and force. With `force` everything is set again, as after a new shape.
void PhysicsWorld::ApplyParams(BodyState& bs, bool force) {
    Rigidbody& rb = *bs.rb;
    btRigidBody& b = *bs.body;
    const bool kinematic = rb.isKinematic;
    const float mass = std::max(rb.mass, kMinMass);
    const float drag = std::max(rb.drag, 0.0f);
    // Applied masses are at least kMinMass, so a negative stored mass can only mean that nothing
    // was applied yet.
    const bool kinematicChanged = kinematic != bs.kinematic || bs.mass < 0;
    if (force || kinematicChanged || mass != bs.mass) {
        // The broadphase group depends on the body kind, so a change re-adds the body.
        bool readd = bs.inWorld && kinematicChanged;
        if (readd) world_.removeRigidBody(&b);
        if (kinematic) {
            b.setMassProps(0, btVector3(0, 0, 0));
            b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            b.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setMassProps(mass, bs.unitInertia * mass);
            // Bullet's ordinary setter can't leave DISABLE_DEACTIVATION, so a body that was
            // kinematic has to be forced back or it would never sleep.
            if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
            b.activate(true);
        }
        b.updateInertiaTensor();
        if (readd) {
            world_.addRigidBody(&b);
            b.setUserIndex(++order_);
        }
        bs.kinematic = kinematic;
        bs.mass = mass;
        // Gravity depends on the kind of body: a kinematic one has none and must get it back when
        // it turns dynamic.
        force = true;
    }
    if (force || rb.useGravity != bs.gravity) {
        b.setGravity(rb.useGravity && !kinematic ? Bt(Physics::gravity()) : btVector3(0, 0, 0));
        bs.gravity = rb.useGravity;
        if (!kinematic) b.activate(true);
    }
    if (force || drag != bs.drag) {
        // Bullet's damping is the share of speed lost per second. This form leaves exp(-drag * t)
        // of the speed after t seconds whatever the step length: drag 1 gives 0.632, so about 37%
        // is left after one second.
        b.setDamping(1 - std::exp(-drag), 1 - std::exp(-kAngularDrag));
        bs.drag = drag;
    }
}

void PhysicsWorld::SyncBodyPose(BodyState& bs) {
    // A kinematic body follows its Transform; a dynamic one was moved by game code: teleport.
    if (!bs.seen.Take(bs.rb->transform())) return;
    btRigidBody& b = *bs.body;
    btTransform pose = btTransform(Bt(bs.seen.rotation), Bt(bs.seen.position)) * bs.principal;
    b.setWorldTransform(pose);
    if (!bs.kinematic) {
        b.setInterpolationWorldTransform(pose);
        b.activate(true);
    }
    world_.updateSingleAabb(&b);
}

// Queued changes are handled on every call, the full sync only once per frame number. A later move
// in the same frame is therefore not seen until SyncTransforms or the next step.
void PhysicsWorld::Prepare() {
    if (!pending_.empty()) PlacePending();
    if (!dirtyBodies_.empty()) RebuildDirtyBodies();
    if (syncedFrame_ != Time::frameCount()) FullSync();
}

// Looks at the colliders whose transform changed since the last sync, and at every character
// and trigger, whose fields change in play (a crouch lowers a character, an arrow that sticks
// turns into a trigger); a collider that stands still is not looked at.
void PhysicsWorld::FullSync() {
    PlacePending();
    ++syncs_;
    for (const Ref<GameObject>& r : Transform::TakeMoved())
        if (GameObject* o = r.get())
            if (auto on = collidersOn_.find(o); on != collidersOn_.end())
                for (Collider* collider : on->second) {
                    collider->state_->reconciledAt = syncs_;
                    Reconcile(*collider->state_);
                }
    // Characters and triggers whose settings a script may change between steps; those that did
    // not move need only their settings compared. By serial: a changed shape is placed anew,
    // which takes it out of these maps and back.
    std::vector<uint64_t> changed;
    for (auto* list : {&characters_, &triggers_})
        for (auto& [serial, cs] : *list)
            if (cs->reconciledAt != syncs_ && SettingsChanged(*cs)) changed.push_back(serial);
    for (uint64_t serial : changed)
        if (ColliderState* cs = Find(serial)) Reconcile(*cs);
    RebuildDirtyBodies();
    // What a character carries stays in the dynamic tree with it, even while it stands still, so
    // that a query which leaves the characters out leaves it out too instead of meeting it in the
    // fixed tree (a sight ray through a crowd standing round the player).
    for (auto& [serial, cs] : carried_) {
        auto* p = static_cast<btDbvtProxy*>(cs->object->getBroadphaseHandle());
        if (!p) continue;
        if (p->stage != broadphase_.m_stageCurrent)
            broadphase_.setAabb(p, p->m_aabbMin, p->m_aabbMax, &dispatcher_);
        Loosen(*cs->object);
    }
    PruneLoose();
    charactersGrouped_ = false;          // a character's layer is read anew at every sync
    groupedRevision_ = ~looseRevision_;  // and so is every loose object's
    for (auto& [serial, bs] : bodies_) {
        if (!bs->inWorld) continue;
        ApplyParams(*bs, false);
        SyncBodyPose(*bs);
    }
    syncedFrame_ = Time::frameCount();
}

void PhysicsWorld::WriteBack() {
    for (auto& [serial, bs] : bodies_) {
        if (!bs->inWorld || bs->kinematic) continue;
        btTransform t = bs->body->getWorldTransform() * bs->principal.inverse();
        Transform& tr = bs->rb->transform();
        tr.SetPosition(V(t.getOrigin()));
        tr.SetRotation(Q(t.getRotation()));
        bs->seen.Take(tr);
    }
    // Triggers riding on bodies follow them.
    for (auto& [serial, bs] : bodies_)
        for (ColliderState* cs : bs->triggers)
            UpdateOwnPose(*cs);
}

// ---- the step and its events ----

namespace {

// The character whose own object `o` is, if any.
ColliderState* CharacterOf(const btCollisionObject& o) {
    auto* cs = static_cast<ColliderState*>(o.getCollisionShape()->getUserPointer());
    return cs && cs->isCharacter() && cs->object.get() == &o ? cs : nullptr;
}

}  // namespace

void DynamicsWorld::updateAabbs() {
    auto& bp = static_cast<Broadphase&>(*getBroadphase());
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        ColliderState* cs = CharacterOf(*o);
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (cs && proxy && cs->bounded == o->getWorldTransform()) {
            // The bounds it has are those of its pose; a leaf not fresh this step is marked so
            // with them (a character that did not move this frame).
            if (proxy->stage == bp.m_stageCurrent)
                ++bp.m_updates_call;  // the count Bullet keeps of such calls
            else
                bp.setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, getDispatcher());
            continue;
        }
        updateSingleAabb(o);
        if (cs) cs->bounded = o->getWorldTransform();
    }
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    if (static_cast<Broadphase&>(*getBroadphase()).StaticGroupMayPair()) {
        btDiscreteDynamicsWorld::saveKinematicState(timeStep);
        return;
    }
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject())
            continue;
        // The pose the next velocity is worked out from, as Bullet would keep it.
        if (CharacterOf(*body)) {
            if (timeStep != 0) body->setInterpolationWorldTransform(body->getWorldTransform());
        } else {
            body->saveKinematicState(timeStep);
        }
    }
}

void PhysicsWorld::Simulate(float dt) {
    FullSync();
    // With 0 substeps Bullet makes one step of exactly dt instead of cutting time into fixed
    // pieces.
    world_.stepSimulation(dt, 0);
    WriteBack();
    syncedFrame_ = Time::frameCount();
    // After WriteBack, so that triggers riding on bodies are tested at their new places.
    DetectTriggers();
    DetectCollisions();
}

// ---- rigid bodies ----

BodyState* PhysicsWorld::Ready(Rigidbody& rb) {
    if (!rb.state_) return nullptr;
    Prepare();
    BodyState* bs = rb.state_;
    if (!bs || !bs->inWorld) return nullptr;
    ApplyParams(*bs, false);
    return bs;
}

void PhysicsWorld::AddForce(BodyState& bs, Vec3 f, ForceMode mode) {
    if (bs.kinematic) return;
    btRigidBody& b = *bs.body;
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(Bt(f));
            break;
        case ForceMode::Acceleration:
            // Multiplied by the mass so that Bullet's division cancels out: 5 on a mass of 2 is
            // applied as a force of 10.
            b.applyCentralForce(Bt(f * bs.mass));
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(Bt(f));
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + Bt(f));
            break;
    }
    // A sleeping body would otherwise not react to the push.
    b.activate(true);
}

// The smallest distance to any solid collider, and 0 when the point is inside one. Triggers don't
// count; a body without solid colliders is measured from its Transform's position.
float PhysicsWorld::DistanceToBody(const BodyState& bs, Vec3 p) const {
    if (bs.children.empty()) return Distance(bs.rb->transform().position(), p);
    float best = std::numeric_limits<float>::infinity();
    for (const ColliderState* cs : bs.children)
        best = std::min(best, Distance(cs->collider->ClosestPoint(p), p));
    return best;
}

}  // namespace eng
