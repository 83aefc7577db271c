// Trigger and collision events, found after each step.
#include "engine/detail/physics_world.h"
#include "engine/detail/result_filters.h"

namespace eng {

// Touching pairs are worked out after a step and compared with those kept from the step before,
// and the differences become calls on the components of both objects. Fixed triggers are filed in
// a tree of bounds, so that only movers near them are tested, while triggers riding a body are
// tested against the world. Pairs are gathered in full before any handler runs, because handlers
// may remove colliders or objects. Delivery therefore checks again after each call and stops once
// the receiving object or the other collider is gone.
void PhysicsWorld::DeliverTo(GameObject& o, Hook hook, Collider& other) {
    if (o.isBeingDestroyed()) return;
    Ref<GameObject> alive(&o);
    Ref<Collider> otherAlive(&other);
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        (c->*hook)(other);
        if (!alive || !otherAlive) return;
    }
}

// Both objects are told, a's first. If a's handlers destroy either collider, b's object hears
// nothing.
void PhysicsWorld::DeliverPair(const TriggerPair& p, Hook hook) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b) return;
    Ref<Collider> aAlive(a);
    DeliverTo(a->gameObject(), hook, *b);
    if (!aAlive || !p.b) return;
    DeliverTo(b->gameObject(), hook, *a);
}

namespace {

btDbvtVolume BoundsOf(const btCollisionObject& o) {
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    // Widened on each side so that shapes a touch distance apart still meet as candidates.
    const btVector3 touch(kTouch, kTouch, kTouch);
    return btDbvtVolume::FromMM(mn - touch, mx + touch);
}

// How far round a character the triggers near it are gathered.
constexpr btScalar kTriggerReach = 1;

}  // namespace

void PhysicsWorld::FileFixedTrigger(ColliderState& cs) {
    // A new revision makes the lists kept for characters in DetectTriggers out of date.
    ++fixedTriggersRevision_;
    const btDbvtVolume bounds = BoundsOf(*cs.object);
    // A trigger already filed has its leaf moved, so it is in the tree only once.
    if (cs.fixedTriggerLeaf)
        fixedTriggers_.update(cs.fixedTriggerLeaf, const_cast<btDbvtVolume&>(bounds));
    else
        cs.fixedTriggerLeaf = fixedTriggers_.insert(bounds, &cs);
}

void PhysicsWorld::UnfileFixedTrigger(ColliderState& cs) {
    if (!cs.fixedTriggerLeaf) return;
    // The kept lists hold plain pointers to collider states, so they must go out of date whenever
    // a trigger leaves the tree.
    ++fixedTriggersRevision_;
    fixedTriggers_.remove(cs.fixedTriggerLeaf);
    cs.fixedTriggerLeaf = nullptr;
}

// Finds the touching pairs, sends exits for kept pairs no longer found, then enters and stays. A
// new pair gets its enter and its first stay in the same call.
void PhysicsWorld::DetectTriggers() {
    std::map<Key, std::pair<uint64_t, uint64_t>> found;  // the trigger first
    // Two triggers touching are one pair, led by the older.
    auto record = [&](ColliderState* t, std::vector<ColliderState*>& hits) {
        for (ColliderState* o : SortedUnique(std::move(hits))) {
            auto [it, added] =
                found.emplace(KeyOf(t->serial, o->serial), std::pair{t->serial, o->serial});
            // If trigger 9 finds trigger 4 first, the pair is stored as (9, 4); when trigger 4
            // then finds 9, it is turned round to (4, 9).
            if (!added && t->serial < it->second.first) it->second = {t->serial, o->serial};
        }
    };
    // A trigger riding a body may touch anything but its own body: a contact test of its own.
    for (auto& [serial, bs] : bodies_)
        for (ColliderState* t : bs->triggers) {
            auto eligible = [t](const ColliderState& o) {
                return &o != t && !(t->body && t->body == o.body);
            };
            TouchCallback<decltype(eligible)> cb(t->object.get(), eligible);
            world_.contactTest(t->object.get(), cb);
            record(t, cb.hits);
        }
    // A fixed trigger is touched only by what moves, and only where their bounds meet.
    if (fixedTriggers_.m_root) {
        struct Candidates : btDbvt::ICollide {
            std::vector<ColliderState*> triggers;
            void Process(const btDbvtNode* leaf) override {
                triggers.push_back(static_cast<ColliderState*>(leaf->data));
            }
        } candidates;
        // The triggers whose bounds meet the mover's: for a character, those near it that do,
        // which are the same in the same order.
        auto gather = [&](btCollisionObject& mover, ColliderState* character) {
            candidates.triggers.clear();
            // A character's broadphase bounds are those of its pose, a little wider (by the
            // contact margin): a few more candidates at most, which touch nothing.
            const btBroadphaseProxy* proxy = mover.getBroadphaseHandle();
            // The broadphase bounds serve only while the character's pose equals the one they were
            // made for; otherwise they are computed afresh.
            const btDbvtVolume bounds =
                character && proxy && character->bounded == mover.getWorldTransform()
                    ? btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax)
                    : BoundsOf(mover);
            if (!character) {
                fixedTriggers_.collideTV(fixedTriggers_.m_root, bounds, candidates);
                return;
            }
            auto& near = character->triggersNear;
            if (!near) near = std::make_unique<TriggersNear>();
            // The list holds while no fixed trigger changes and the bounds stay within the reach.
            // Bounds from 0 to 1 on an axis are gathered from -1 to 2: a move to 0.8 to 1.8 reuses
            // the list, one to 1.5 to 2.5 gathers again.
            if (near->revision != fixedTriggersRevision_ || !near->reach.Contain(bounds)) {
                // Process can only fill candidates, so the kept vector is lent to it, reusing its
                // storage, and swapped back below. That leaves candidates empty for the filter.
                std::swap(candidates.triggers, near->triggers);
                candidates.triggers.clear();
                near->reach = bounds;
                near->reach.Expand(btVector3(kTriggerReach, kTriggerReach, kTriggerReach));
                near->revision = fixedTriggersRevision_;
                fixedTriggers_.collideTV(fixedTriggers_.m_root, near->reach, candidates);
                std::swap(candidates.triggers, near->triggers);
            }
            // The list covers the wider reach, so each trigger is checked against the actual
            // bounds.
            for (ColliderState* t : near->triggers)
                if (Intersect(t->fixedTriggerLeaf->volume, bounds))
                    candidates.triggers.push_back(t);
        };
        auto test = [&](btCollisionObject& mover, ColliderState* self, bool character) {
            gather(mover, character ? self : nullptr);
            for (ColliderState* t : candidates.triggers) {
                if (t == self) continue;
                auto eligible = [t](const ColliderState& o) { return &o != t; };
                TouchCallback<decltype(eligible)> cb(t->object.get(), eligible);
                world_.contactPairTest(t->object.get(), &mover, cb);
                record(t, cb.hits);
            }
        };
        for (auto& [serial, cs] : characters_)
            test(*cs->object, cs, true);
        // A body's solid colliders are tested as one object, and the triggers riding it one by
        // one, since they too can touch a fixed trigger.
        for (auto& [serial, bs] : bodies_) {
            if (bs->inWorld && !bs->children.empty()) test(*bs->body, nullptr, false);
            for (ColliderState* t : bs->triggers)
                test(*t->object, t, false);
        }
    }
    std::vector<TriggerPair> ended;
    for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
        if (!found.count(it->first)) {
            // Ended pairs are erased and set aside before any exit is sent, as a handler that
            // changes triggerPairs_ could spoil this loop's iterator.
            ended.push_back(it->second);
            it = triggerPairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : ended)
        DeliverPair(p, &Component::TriggerExit);
    // Handlers may remove colliders: everything is looked up again by serial.
    for (auto& [key, serials] : found) {
        ColliderState* a = Find(serials.first);
        ColliderState* b = Find(serials.second);
        if (!a || !b) continue;
        auto it = triggerPairs_.find(key);
        if (it == triggerPairs_.end()) {
            TriggerPair p{a->collider, b->collider};
            // Stored before the enter handlers run, so that a removal inside them can find the
            // pair and end it.
            triggerPairs_.emplace(key, p);
            DeliverPair(p, &Component::TriggerEnter);
            it = triggerPairs_.find(key);
            if (it == triggerPairs_.end()) continue;  // ended inside its enter handlers
        }
        // Copied, because a stay handler may erase the entry while the pair is still being
        // delivered.
        TriggerPair p = it->second;
        DeliverPair(p, &Component::TriggerStay);
    }
}

// Reads the contacts the step left behind. Only beginnings are reported: a pair that parts is
// dropped silently, and enters again at its next touch.
void PhysicsWorld::DetectCollisions() {
    std::set<Key> now;
    for (int i = 0, n = dispatcher_.getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // A manifold can keep points whose shapes have a gap between them; a positive distance
            // is that gap.
            if (pt.getDistance() > kTouch) continue;
            ColliderState* a = Resolve(m->getBody0(), pt.m_index0);
            ColliderState* b = Resolve(m->getBody1(), pt.m_index1);
            if (!a || !b || a->isTrigger() || b->isTrigger()) continue;
            // The set folds the several contact points of two colliders into one pair.
            now.insert(KeyOf(a->serial, b->serial));
        }
    }
    std::vector<Key> begun;
    for (const Key& k : now)
        if (!contactPairs_.count(k)) begun.push_back(k);
    // Replaced before any handler runs, so the loop below walks its own list and not the shared
    // set.
    contactPairs_ = std::move(now);
    for (const Key& k : begun) {
        ColliderState* a = Find(k.first);
        ColliderState* b = Find(k.second);
        // A handler for an earlier pair may have removed either collider.
        if (!a || !b) continue;
        TriggerPair p{a->collider, b->collider};
        DeliverPair(p, &Component::CollisionEnter);
    }
}

}  // namespace eng
