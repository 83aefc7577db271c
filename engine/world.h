// The running world: every scene object, the per-tag index, the frame loop, instantiation and
// destruction, and scene loading.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets.h"
#include "engine/detail/component_lists.h"
#include "engine/detail/hole_list.h"
#include "engine/detail/scheduler.h"
#include "engine/gameobject.h"

namespace eng {

class Gui;

// Steps the physics simulation; installed by the physics module.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    virtual bool HasBodies() const = 0;
    virtual void Simulate(float dt) = 0;  // one fixed step, with its trigger events
};

class World {
public:
    static World& Get();

    // One frame of `realDelta` seconds, in the fixed order of hooks.
    void RunFrame(float realDelta);

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Builds a template; its root is named "<name>(Clone)". nullptr (with an error logged)
    // when the template cannot be built.
    GameObject* Instantiate(const TemplateRef& t, Transform* parent = nullptr);
    GameObject* Instantiate(const TemplateRef& t, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    // Marks for destruction at the end of the frame, or after `delay` seconds of scaled time.
    void Destroy(GameObject* o, float delay = 0);
    void Destroy(Component* c);
    // Destroys now. Not from inside one of the object's own hooks.
    void DestroyImmediate(GameObject* o);
    void SurviveSceneLoads(GameObject* o);

    // Lookups see active objects only.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    GameObject* Find(std::string_view name) const;
    // Every object with the tag, active or not (console).
    std::vector<GameObject*> AllWithTag(std::string_view tag) const;
    // First object by name, active or not (console).
    GameObject* FindIncludingInactive(std::string_view name) const;
    // The first component of class T (or derived from it) in creation order, or every one; with
    // `includeInactive` also those disabled or on inactive objects. The cost is the number of
    // such components, whatever the size of the scene.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Calls `visit` with each of them, in the same order, without gathering them first.
    template <class T, class Visit>
    void ForEachObjectOfType(Visit visit, bool includeInactive = false) const;
    // Every live object, in creation order.
    std::vector<GameObject*> AllObjects() const;
    size_t objectCount() const { return liveObjects_; }
    // Changes whenever a lookup's answer may change: an object made or destroyed, a tag, parent
    // or active flag changed, a component added, destroyed, enabled or disabled (names are given
    // while an object is built, before any hook can look). An answer worked out at one revision
    // holds while it stays.
    uint64_t revision() const { return revision_; }

    // The sequences and delayed calls of every component.
    Scheduler& scheduler() { return scheduler_; }

    // Scenes: the list comes from assets/scenes/index.json; a load happens at the end of the frame.
    const std::vector<std::string>& sceneNames();
    int SceneIndex(std::string_view name);
    bool RequestLoadScene(int index);
    bool RequestLoadScene(std::string_view name);
    int activeSceneIndex() const { return activeScene_; }
    std::string activeSceneName();
    // Loads at once (boot, tests). Returns false with the reason logged.
    bool LoadSceneNow(int index);

    // Carries out the destructions requested so far. The frame does this at its end; the console
    // does it after each command, which runs between frames, so what a command destroyed is gone
    // for the next one.
    void FlushDestroyed() {
        ProcessDestroyQueue();
        CompactLists();
    }

    // Runs the first-frame step of components that have not started yet. A click can come
    // between frames, and a screen opened in the last frame must be set up before it is clicked.
    void StartPendingComponents() { RunFirstFrames(); }

    // The GUI that each frame draws the immediate-mode GUI of every component into; with none
    // set, no one reads what would be drawn, and the frame draws nothing.
    void SetGui(Gui* gui) { gui_ = gui; }
    void SetPhysics(PhysicsBackend* p) { physics_ = p; }
    PhysicsBackend* physics() const { return physics_; }

    // Destroys every object and forgets the scene (tests).
    void Clear();

    // Drops the parsed template files kept for reuse (a screen that instantiated many can give
    // their memory back); the next instantiation reads them again.
    void ReleaseUnusedTemplates();

private:
    World();
    // The engine's own parts keep the world's lists in step through the bookkeeping below.
    friend class SceneBuilder;
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void OnComponentAttached(Component& c);
    // After a component's enabled flag changed or it was attached, hooks or not.
    void OnComponentListed(Component& c) {
        ++revision_;
        byType_.Update(c);
    }
    void OnActiveChanged(GameObject& o);
    void OnComponentEnabledChanged(Component& c);
    void OnTagChanged(GameObject& o, const std::string& oldTag);
    void FinishBuilding(GameObject& root);  // runs Created/Enabled of a built hierarchy

    enum ListId { kFrameList, kLateList, kPhysicsList, kGuiList, kListCount };
    struct DelayedDestroy {
        Ref<GameObject> target;
        double at;
    };

    GameObject* Adopt(std::unique_ptr<GameObject> o, Transform* parent);
    // Builds a template, placed where given, and runs its hooks.
    GameObject* Instantiate(const TemplateRef& t, const Vec3* position, const Quat* rotation,
                            Transform* parent);
    void RunCreatedAndEnabled(GameObject& o);
    void SetListed(Component& c, bool listed);
    void Started(Component& c);
    void RunFirstFrames();
    template <class Hook>
    void RunList(ListId id, Hook hook);
    void RunPhysics();
    void ProcessDestroyQueue();
    void DestroyNow(GameObject& o);
    void CompactLists();
    void DoSceneLoad(int index);
    void PropagateActive(GameObject& o, bool parentActive);

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null after destruction
    size_t liveObjects_ = 0;
    uint64_t revision_ = 0;
    uint64_t nextSerial_ = 1;
    // The objects of one tag in creation order; taking one out leaves a hole (constant time,
    // however many share the tag), squeezed out once holes are half the list.
    struct TagList : detail::HoleList<GameObject, &GameObject::tagSlot_> {
        void Insert(GameObject* o);  // an older object given the tag: in creation order
    };
    std::unordered_map<std::string, TagList> tagIndex_;
    std::vector<Component*> lists_[kListCount];
    bool listsDirty_[kListCount] = {};
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> destroyQueue_;  // Refs: a target may go before the frame ends
    std::vector<std::pair<Ref<GameObject>, Component*>> destroyedComponents_;
    std::vector<DelayedDestroy> delayedDestroys_;
    Scheduler scheduler_;
    mutable ComponentLists byType_;
    std::vector<std::string> sceneNames_;
    bool sceneListLoaded_ = false;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    double physicsAccumulator_ = 0;
    Gui* gui_ = nullptr;
    PhysicsBackend* physics_ = nullptr;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (const auto& e : byType_.Of<T>(includeInactive).entries)
        if (e.component && (includeInactive ? ComponentLists::Present(*e.component)
                                            : ComponentLists::Live(*e.component)))
            if (auto* t = ComponentCast<T>(e.component)) return t;
    return nullptr;
}

template <class T, class Visit>
void World::ForEachObjectOfType(Visit visit, bool includeInactive) const {
    for (const auto& e : byType_.Of<T>(includeInactive).entries)
        if (e.component && (includeInactive ? ComponentLists::Present(*e.component)
                                            : ComponentLists::Live(*e.component)))
            if (auto* t = ComponentCast<T>(e.component)) visit(t);
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObjectOfType<T>([&out](T* t) { out.push_back(t); }, includeInactive);
    return out;
}

// A lookup asked many times a frame (every enemy for the player): its answer, kept while the
// world's revision stays.
template <class T>
class KeptLookup {
public:
    template <class Find>
    T* Get(Find find) {
        const World& world = World::Get();
        if (world.revision() != keptAt_) {
            kept_ = find();
            keptAt_ = world.revision();
        }
        return kept_;
    }

private:
    uint64_t keptAt_ = ~uint64_t{0};
    T* kept_ = nullptr;
};

// Short forms for game code.
inline GameObject* Instantiate(const TemplateRef& t) {
    return World::Get().Instantiate(t);
}
inline GameObject* Instantiate(std::string_view path) {
    return World::Get().Instantiate(TemplateRef{std::string(path)});
}
inline GameObject* Instantiate(const TemplateRef& t, Vec3 p, Quat r) {
    return World::Get().Instantiate(t, p, r);
}
inline void Destroy(GameObject* o, float delay = 0) {
    World::Get().Destroy(o, delay);
}
inline GameObject* FindWithTag(std::string_view tag) {
    return World::Get().FindWithTag(tag);
}
inline std::vector<GameObject*> FindAllWithTag(std::string_view tag) {
    return World::Get().FindAllWithTag(tag);
}
inline GameObject* FindByName(std::string_view name) {
    return World::Get().Find(name);
}

}  // namespace eng
