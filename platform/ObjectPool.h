// The shooter framework's object pool: objects made from registered templates are handed out and,
// when recycled, kept inactive under the pool's own transform until asked for again. Registration
// indexes start at 1 (0 means "not pooled" to the game's explosives).
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace plat {

struct PoolEntry {
    int index = 1;
    eng::TemplateRef prefab;
    int preload = 0;  // made at the pool's start
    BRASTION_FIELDS(PoolEntry, index, prefab, preload)
};

class ObjectPool : public eng::Component {
public:
    std::vector<PoolEntry> entries;

    BRASTION_FIELDS(ObjectPool, entries)
    void Created() override;
    void Destroyed() override;

    // An active object of registration `index` at the pose: a recycled one, else a new instance.
    // nullptr when the index is not registered or its template cannot be built.
    eng::GameObject* Spawn(int index, eng::Vec3 position, eng::Quat rotation);
    // Takes `o` back under `index`: deactivated and parented under the pool. An object of an
    // unregistered index is destroyed instead.
    void Recycle(int index, eng::GameObject& o);
    // Objects waiting under `index`.
    int available(int index) const;

    // The pool of the running scene.
    static ObjectPool* Instance();

private:
    struct Free {
        int index;
        eng::Ref<eng::GameObject> object;
    };
    const PoolEntry* Entry(int index) const;
    std::vector<Free> free_;
};

}  // namespace plat
