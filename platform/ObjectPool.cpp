/*
 * Keeps one list of inactive objects, each tagged with its registration index, that preloading and
 * recycling fill and spawning drains. Spawning falls back to a new instance when no live object
 * waits under the index. A static reference holds the current pool, which creation sets,
 * destruction clears and the lookup refreshes.
 */
#include "platform/ObjectPool.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace plat {

BRASTION_COMPONENT(ObjectPool)

namespace {
eng::Ref<ObjectPool>& Current() {
    static eng::Ref<ObjectPool> current;
    return current;
}
}  // namespace

void ObjectPool::Created() {
    Current() = this;
    for (const PoolEntry& e : entries)
        for (int i = 0; i < e.preload; ++i)
            if (eng::GameObject* o = eng::World::Get().Instantiate(e.prefab, &transform())) {
                o->SetActive(false);
                free_.push_back({e.index, o});
            }
}

void ObjectPool::Destroyed() {
    // A newer pool may already have taken the reference, so a pool clears it only while it is its
    // own.
    if (Current().get() == this) Current() = nullptr;
}

const PoolEntry* ObjectPool::Entry(int index) const {
    for (const PoolEntry& e : entries)
        if (e.index == index) return &e;
    return nullptr;
}

eng::GameObject* ObjectPool::Spawn(int index, eng::Vec3 position, eng::Quat rotation) {
    for (size_t i = 0; i < free_.size(); ++i) {
        if (free_[i].index != index) continue;
        eng::GameObject* o = free_[i].object.get();
        free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
        if (!o) {
            // The erase moved the next element into this slot, so the index steps back for the
            // loop's increment; at 0 it wraps around and returns to 0.
            --i;
            continue;
        }
        o->transform.SetParent(nullptr, true);
        o->transform.SetPosition(position);
        o->transform.SetRotation(rotation);
        o->SetActive(true);
        return o;
    }
    const PoolEntry* e = Entry(index);
    if (!e) {
        eng::Log::Warning("object pool: no entry " + std::to_string(index));
        return nullptr;
    }
    return eng::World::Get().Instantiate(e->prefab, position, rotation);
}

void ObjectPool::Recycle(int index, eng::GameObject& o) {
    if (!Entry(index)) {
        eng::World::Get().Destroy(&o);
        return;
    }
    // Recycling twice must not list the object twice, or two spawns would hand out the same one.
    for (const Free& f : free_)
        if (f.object.get() == &o) return;  // already back
    o.SetActive(false);
    o.transform.SetParent(&transform(), true);
    free_.push_back({index, &o});
}

int ObjectPool::available(int index) const {
    return static_cast<int>(std::count_if(
        free_.begin(), free_.end(), [&](const Free& f) { return f.index == index && f.object; }));
}

ObjectPool* ObjectPool::Instance() {
    if (ObjectPool* p = Current().get(); p && !p->gameObject().isBeingDestroyed()) return p;
    Current() = eng::World::Get().FindObjectOfType<ObjectPool>(true);
    return Current().get();
}

}  // namespace plat
