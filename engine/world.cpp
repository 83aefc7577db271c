/*
 * Owns the game objects and drives their components through life: Created, Enabled, FirstFrame,
 * the per-frame hooks, Disabled, Destroyed. A component that is enabled on an active object waits
 * in `pendingStart_` for its FirstFrame and only then enters the hook lists that RunFrame walks.
 * Hooks may create, disable or destroy nearly anything, so the loops hold Refs, set flags before
 * they call out, and empty list slots instead of erasing them. Destruction and scene loads that
 * are requested during a frame wait until its passes are over.
 */
#include "engine/world.h"

#include <algorithm>

#include "engine/detail/scene_loader.h"
#include "engine/gui.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "engine/time.h"
#include "engine/ui_layout.h"

namespace eng {

namespace {
// Slack for rounding, in seconds: a sum of frame times that falls just short of a physics step or
// a due time still counts as reaching it.
constexpr double kTimeEpsilon = 1e-5;
constexpr int kMaxPhysicsStepsPerFrame = 8;
}  // namespace

World& World::Get() {
    // Never destroyed: a process that ends through exit() (the display server gone, a library
    // giving up) must not run component destructors after the object table, the sound sources
    // and the physics they deregister from are gone. An orderly end clears the world first
    // (Runtime::Stop); at exit the store still commits what the last frame wrote.
    static World* w = new World;
    return *w;
}

World::World() = default;

// ---- objects ----

GameObject* World::Adopt(std::unique_ptr<GameObject> o, Transform* parent) {
    GameObject* raw = o.get();
    // Serials only rise, so ordering by them is ordering by age; TagList::Insert relies on that.
    raw->serial_ = nextSerial_++;
    // The index of the slot that the push_back below fills, so it has to be read before it.
    // DestroyNow finds the slot through it without a search.
    raw->storeIndex_ = objects_.size();
    raw->sceneIndex_ = activeScene_;
    objects_.push_back(std::move(o));
    ++liveObjects_;
    ++revision_;
    tagIndex_[raw->tag_].Add(raw);
    if (parent) {
        raw->transform.parent_ = &parent->gameObject().transform;
        parent->AddChild(&raw->transform);
    }
    // Sets the flag without running hooks. They come later, from FinishBuilding for a template or
    // OnComponentAttached for a single component.
    raw->activeInHierarchy_ =
        raw->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    return raw;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    return Adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject* World::Instantiate(const TemplateRef& t, Transform* parent) {
    return Instantiate(t, nullptr, nullptr, parent);
}

GameObject* World::Instantiate(const TemplateRef& t, Vec3 position, Quat rotation,
                               Transform* parent) {
    return Instantiate(t, &position, &rotation, parent);
}

GameObject* World::Instantiate(const TemplateRef& t, const Vec3* position, const Quat* rotation,
                               Transform* parent) {
    std::string error;
    GameObject* root = SceneBuilder::BuildTemplate(t.path, parent, &error);
    if (!root) {
        Log::Error(error);
        return nullptr;
    }
    root->name += "(Clone)";
    // Placed before FinishBuilding, so that Created and Enabled already see the object where the
    // caller wants it. A null position or rotation keeps the template's own.
    if (position) root->transform.SetPosition(*position);
    if (rotation) root->transform.SetRotation(*rotation);
    Trace::Emit("open: " + t.path);
    FinishBuilding(*root);
    return root;
}

void World::ReleaseUnusedTemplates() {
    SceneBuilder::ReleaseUnused();
}

void World::FinishBuilding(GameObject& root) {
    // Mark the whole hierarchy complete first, so hooks see every object of the file.
    // Refs, because a hook may destroy another object of the hierarchy at once.
    std::vector<GameObject*> stack{&root};
    std::vector<Ref<GameObject>> order;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // While this flag is set, PropagateActive changes active flags without running hooks.
        o->building_ = false;
        order.emplace_back(o);
        auto& ch = o->transform.children();
        // Pushed in reverse, so the stack hands the children out in their own order, each parent
        // before its children.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    // Active flags of the hierarchy as the file set them.
    PropagateActive(
        root, !root.transform.parent() || root.transform.parent()->gameObject().activeInHierarchy_);
    // Some of these objects may have had their hooks when PropagateActive switched them on above;
    // `created_` and `enabledCalled_` keep them from running twice. The others, inactive ones
    // included, get Created here.
    for (auto& r : order) {
        GameObject* o = r.get();
        if (!o || o->destroying_) continue;
        RunCreatedAndEnabled(*o);
    }
}

void World::RunCreatedAndEnabled(GameObject& o) {
    Ref<GameObject> alive(&o);
    // Goes by index and reads the size anew each time, because a hook may attach components and so
    // grow the vector. `alive` ends the loop when a hook destroys the object itself.
    for (size_t i = 0; i < o.components_.size() && alive; ++i) {
        Component* c = o.components_[i].get();
        if (c->destroyed_) continue;
        // Created runs once, even for a disabled component or an inactive object; Enabled waits
        // until both are on. The flag is set before the call, so a hook that leads back here does
        // not repeat it.
        if (!c->created_) {
            c->created_ = true;
            c->Created();
        }
        if (!alive) return;
        if (c->enabled_ && o.activeInHierarchy_ && !c->enabledCalled_ && !c->destroyed_) {
            c->enabledCalled_ = true;
            c->Enabled();
            if (!alive) return;
            // Tested again because Enabled may have switched the component or its object off.
            if (c->isActiveAndEnabled() && c->enabledCalled_) {
                // FirstFrame happens once in a lifetime: a component that had it goes straight
                // back to the hook lists, a new one queues for it.
                if (c->started_)
                    SetListed(*c, true);
                else
                    pendingStart_.emplace_back(c);
            }
        }
    }
}

void World::OnComponentAttached(Component& c) {
    GameObject& o = c.gameObject();
    Ref<Component> alive(&c);
    // Hooks run at once here, within the call that attaches the component, while FirstFrame still
    // waits for the queue.
    c.created_ = true;
    c.Created();
    if (!alive) return;
    if (c.enabled_ && o.activeInHierarchy_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.Enabled();
        if (alive && c.isActiveAndEnabled()) pendingStart_.emplace_back(&c);
    }
}

void World::OnComponentEnabledChanged(Component& c) {
    GameObject& o = c.gameObject();
    // On an inactive object the new flag is only stored; RunCreatedAndEnabled reads it when the
    // object becomes active.
    if (!o.activeInHierarchy_ || c.destroyed_) return;
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.Enabled();
        if (c.isActiveAndEnabled()) {
            if (c.started_)
                SetListed(c, true);
            else
                pendingStart_.emplace_back(&c);
        }
    } else if (!c.enabled_ && c.enabledCalled_) {
        c.enabledCalled_ = false;
        // Taken off the lists before the hook runs, so a pass in progress no longer reaches it.
        SetListed(c, false);
        c.Disabled();
    }
}

void World::OnActiveChanged(GameObject& o) {
    ++revision_;  // also called after a change of parent
    Transform* p = o.transform.parent();
    PropagateActive(o, !p || p->gameObject().activeInHierarchy_);
}

void World::PropagateActive(GameObject& o, bool parentActive) {
    // An object is active when its own flag and all its ancestors are: under an inactive parent
    // `now` is false even with `activeSelf_` set, and the children receive that false in turn.
    bool now = parentActive && o.activeSelf_;
    bool changed = now != o.activeInHierarchy_;
    o.activeInHierarchy_ = now;
    if (changed) {
        ++revision_;
        // The type index is brought up to date before any hook runs, so lookups made from the
        // hooks see the new state.
        for (auto& c : o.components_)
            byType_.Update(*c);
    }
    // An object still being built gets only its flags here; FinishBuilding runs its hooks once the
    // whole hierarchy stands.
    if (changed && !o.building_) {
        Ref<GameObject> alive(&o);
        if (now) {
            RunCreatedAndEnabled(o);
        } else {
            for (size_t i = 0; i < o.components_.size() && alive; ++i) {
                Component* c = o.components_[i].get();
                SetListed(*c, false);
                // Deactivating stops the sequences of every component, disabled ones too, but
                // leaves delayed calls in place. Destroying a component cancels both.
                scheduler_.StopSequences(*c);
                if (c->enabledCalled_) {
                    c->enabledCalled_ = false;
                    c->Disabled();
                }
            }
        }
        if (!alive) return;
    }
    // Children follow even when this object's own flag did not change (re-parenting).
    auto children = o.transform.children();
    for (Transform* child : children)
        PropagateActive(child->gameObject(), now);
}

void World::OnTagChanged(GameObject& o, const std::string& oldTag) {
    ++revision_;
    auto it = tagIndex_.find(oldTag);
    if (it != tagIndex_.end()) it->second.Remove(&o);
    // `tag_` already holds the new tag. The object goes in by age, not at the end, so lookups by
    // tag keep their order.
    tagIndex_[o.tag_].Insert(&o);
}

// ---- the tag index ----

void World::TagList::Insert(GameObject* o) {
    // The comparison below reads each entry's serial, so empty slots have to be gone before the
    // search.
    Squeeze();
    auto pos = std::lower_bound(items.begin(), items.end(), o, [](GameObject* a, GameObject* b) {
        return a->serial_ < b->serial_;
    });
    size_t at = static_cast<size_t>(pos - items.begin());
    items.insert(pos, o);
    // Everything from the insertion point on has moved by one and needs its slot number renewed.
    // Inserting serial 5 into 2, 4, 7, 9 puts it in slot 2 and moves 7 and 9 to slots 3 and 4.
    for (size_t i = at; i < items.size(); ++i)
        items[i]->tagSlot_ = i;
}

// Only queues. The object lives on, with its hooks and lookups, until ProcessDestroyQueue runs at
// the end of the frame. Queuing it twice does no harm, since the second Ref reads null by then.
void World::Destroy(GameObject* o, float delay) {
    if (!o) return;
    if (delay > 0) {
        delayedDestroys_.push_back({Ref<GameObject>(o), Time::time() + delay});
        return;
    }
    destroyQueue_.emplace_back(o);
}

void World::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    // The hooks run now, Disabled before Destroyed, but the memory stays until
    // ProcessDestroyQueue, because loops up the call stack may still hold the pointer.
    SetListed(*c, false);
    scheduler_.StopSequences(*c);
    scheduler_.CancelInvokes(*c);
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->Disabled();
    }
    c->destroyed_ = true;
    ++revision_;
    byType_.Update(*c);
    c->Destroyed();
    destroyedComponents_.emplace_back(Ref<GameObject>(&c->gameObject()), c);
}

void World::DestroyImmediate(GameObject* o) {
    // Unlike Destroy, this frees the object before it returns, so the caller's pointer dangles
    // afterwards.
    if (o && !o->destroying_) DestroyNow(*o);
}

void World::SurviveSceneLoads(GameObject* o) {
    if (!o) return;
    // A scene load looks at the mark on roots only, so keeping a child means keeping the whole
    // hierarchy it belongs to.
    Transform& root = o->transform.root();
    root.gameObject().survives_ = true;
}

void World::DestroyNow(GameObject& root) {
    ++revision_;
    // Hooks first, over the whole hierarchy, parents before children.
    std::vector<GameObject*> order{&root};
    // The list grows while it is read, which gives breadth-first order with parents before their
    // children. An index stays valid when the vector reallocates; an iterator would not.
    for (size_t i = 0; i < order.size(); ++i)
        for (Transform* c : order[i]->transform.children())
            order.push_back(&c->gameObject());
    // The whole hierarchy is marked before the first hook runs, so a lookup by name or tag from a
    // hook finds none of the doomed objects.
    for (GameObject* o : order) {
        o->destroying_ = true;
        for (auto& c : o->components_)
            byType_.Update(*c);
    }
    // Their sequences and delayed calls are not searched for here: that is a pass over all of
    // them per component, quadratic for a scene load. The scheduler drops every entry whose
    // owner is gone before it would resume it.
    for (GameObject* o : order) {
        for (auto& cp : o->components_) {
            Component* c = cp.get();
            SetListed(*c, false);
            if (c->destroyed_) continue;
            if (!c->created_) {  // never came to life (a refused file)
                c->destroyed_ = true;
                continue;
            }
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->Disabled();
            }
            c->destroyed_ = true;
            c->Destroyed();
        }
    }
    // Only the root can hang from an object that stays, so only it has to be taken out of a
    // parent's child list.
    if (Transform* p = root.transform.parent()) {
        p->RemoveChild(&root.transform);
        root.transform.parent_ = nullptr;
    }
    // Free children before parents.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        auto t = tagIndex_.find(o->tag_);
        if (t != tagIndex_.end()) t->second.Remove(o);
        o->transform.children_.Clear();
        o->transform.parent_ = nullptr;
        // The slot is emptied, not erased. The other objects keep their `storeIndex_`, and loops
        // over `objects_` by position are not shifted.
        auto& slot = objects_[o->storeIndex_];
        if (slot.get() == o) {
            slot.reset();
            --liveObjects_;
        }
    }
}

void World::ProcessDestroyQueue() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        // A target destroyed by other means in the meantime is dropped. After either erase `i`
        // stays, because the next entry has moved into its place.
        if (!delayedDestroys_[i].target) {
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
        } else if (Time::time() + kTimeEpsilon >= delayedDestroys_[i].at) {
            destroyQueue_.push_back(delayedDestroys_[i].target);
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Hooks run by DestroyNow may queue more objects. The swap keeps the batch from changing under
    // the loop, and the outer loop goes on until nothing new was queued.
    while (!destroyQueue_.empty()) {
        std::vector<Ref<GameObject>> batch;
        batch.swap(destroyQueue_);
        for (auto& r : batch)
            if (GameObject* o = r.get(); o && !o->destroying_) DestroyNow(*o);
    }
    // Components destroyed on their own leave their object's list.
    for (auto& [owner, comp] : destroyedComponents_) {
        GameObject* o = owner.get();
        // An object that is gone took its components with it.
        if (!o) continue;
        auto& v = o->components_;
        v.erase(std::remove_if(
                    v.begin(), v.end(),
                    [c = comp](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                v.end());
    }
    destroyedComponents_.clear();
    // Keep the object list dense enough that scans stay cheap.
    if (objects_.size() > 64 && liveObjects_ * 2 < objects_.size()) {
        objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
        for (size_t i = 0; i < objects_.size(); ++i)
            objects_[i]->storeIndex_ = i;
    }
}

// ---- lookups ----

GameObject* World::FindWithTag(std::string_view tag) const {
    auto it = tagIndex_.find(std::string(tag));
    if (it == tagIndex_.end()) return nullptr;
    // Entries stand in order of age, so the oldest active object with the tag is the one returned.
    for (GameObject* o : it->second.items)
        if (o && o->activeInHierarchy_ && !o->destroying_) return o;
    return nullptr;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = tagIndex_.find(std::string(tag));
    if (it == tagIndex_.end()) return out;
    for (GameObject* o : it->second.items)
        if (o && o->activeInHierarchy_ && !o->destroying_) out.push_back(o);
    return out;
}

// Includes inactive objects, which FindAllWithTag leaves out.
std::vector<GameObject*> World::AllWithTag(std::string_view tag) const {
    auto it = tagIndex_.find(std::string(tag));
    if (it == tagIndex_.end()) return {};
    std::vector<GameObject*> out;
    for (GameObject* o : it->second.items)
        if (o && !o->destroying_) out.push_back(o);
    return out;
}

// Scans all objects for the exact name and returns the first active match, so its cost grows with
// the world. Lookup by tag goes through an index instead.
GameObject* World::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o && o->name == name && o->activeInHierarchy_ && !o->destroying_) return o.get();
    return nullptr;
}

GameObject* World::FindIncludingInactive(std::string_view name) const {
    for (auto& o : objects_)
        if (o && o->name == name && !o->destroying_) return o.get();
    return nullptr;
}

// Objects in the middle of being destroyed are still listed, unlike in the lookups above; callers
// such as UiLayout::Build test for that themselves.
std::vector<GameObject*> World::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(liveObjects_);
    for (auto& o : objects_)
        if (o) out.push_back(o.get());
    return out;
}

// ---- hook lists ----

void World::SetListed(Component& c, bool listed) {
    // The order of these bits has to match the ListId values, since the same number indexes both.
    static constexpr uint32_t kBits[kListCount] = {kHookFrame, kHookLateFrame, kHookPhysicsStep,
                                                   kHookDrawGui};
    for (int id = 0; id < kListCount; ++id) {
        // A component enters only the lists of hooks it has, so the frame makes no empty calls.
        if (!(c.hooks_ & kBits[id])) continue;
        int32_t& idx = c.listIndex_[id];
        // A negative index means not listed, so listing or unlisting twice changes nothing.
        if (listed && idx < 0) {
            idx = static_cast<int32_t>(lists_[id].size());
            lists_[id].push_back(&c);
        } else if (!listed && idx >= 0) {
            lists_[id][static_cast<size_t>(idx)] = nullptr;  // compacted after the pass
            idx = -1;
            listsDirty_[id] = true;
        }
    }
}

// Closes the gaps while keeping the order: A, empty, B, C becomes A, B, C with indices 0, 1, 2. It
// moves entries, so it must not run while a pass walks the lists.
void World::CompactLists() {
    for (int id = 0; id < kListCount; ++id) {
        if (!listsDirty_[id]) continue;
        auto& l = lists_[id];
        size_t w = 0;
        for (size_t r = 0; r < l.size(); ++r) {
            if (!l[r]) continue;
            l[r]->listIndex_[id] = static_cast<int32_t>(w);
            l[w++] = l[r];
        }
        l.resize(w);
        listsDirty_[id] = false;
    }
}

template <class Hook>
void World::RunList(ListId id, Hook hook) {
    auto& l = lists_[id];
    // Components listed during the pass wait for the next frame.
    const size_t n = l.size();
    // Reads the list by index each time, because a hook may list a component and so reallocate the
    // vector. A component taken off during the pass leaves a null and is skipped.
    for (size_t i = 0; i < n; ++i)
        if (Component* c = l[i]) hook(*c);
}

void World::RunFirstFrames() {
    // Components that become enabled during a FirstFrame get theirs in the same frame, because the
    // loop goes on until the queue stays empty.
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStart_);
        for (auto& r : batch) {
            Component* c = r.get();
            // A component switched off and on before its start is queued twice, and `started_`
            // stops the second entry. One that is off now is dropped; enabling it queues it again.
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->FirstFrame();
            if (r && c->isActiveAndEnabled() && c->enabledCalled_) SetListed(*c, true);
        }
    }
}

void World::RunPhysics() {
    physicsAccumulator_ += Time::deltaTime();
    bool bodies = physics_ && physics_->HasBodies();
    if (!bodies && lists_[kPhysicsList].empty()) {
        // With nothing to step, time is kept up to one step at most, so the first body to appear
        // does not meet a backlog.
        physicsAccumulator_ = std::min(physicsAccumulator_, (double)Time::fixedDeltaTime());
        return;
    }
    int steps = 0;
    const double dt = Time::fixedDeltaTime();
    // What is left over carries to the next frame: with a step of 0.02 s, a frame of 0.05 s makes
    // two steps and keeps 0.01 s.
    while (physicsAccumulator_ + kTimeEpsilon >= dt && steps < kMaxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= dt;
        ++steps;
        RunList(kPhysicsList, [](Component& c) { c.PhysicsStep(); });
        // Asked anew on each step, because a PhysicsStep hook may add the first body or remove the
        // last one.
        if (physics_ && physics_->HasBodies()) physics_->Simulate(static_cast<float>(dt));
    }
    // After a long frame the remaining time is dropped: with a step of 0.02 s, a frame of 0.5 s
    // simulates 0.16 s and forgets the rest.
    if (steps == kMaxPhysicsStepsPerFrame) physicsAccumulator_ = 0;  // do not spiral
}

// ---- the frame ----

void World::RunFrame(float realDelta) {
    Time::BeginFrame(realDelta);
    Input::BeginFrame();
    // Needs this frame's input, so it follows Input::BeginFrame, and it precedes the hooks so that
    // they see what a tap has changed.
    PointScriptedTouchesAtUi();
    RunFirstFrames();
    RunPhysics();
    RunList(kFrameList, [](Component& c) { c.Frame(); });
    scheduler_.RunSequences(false);
    scheduler_.RunInvokes();
    RunList(kLateList, [](Component& c) { c.LateFrame(); });
    // Every frame starts an empty GUI, so labels vanish with the components that drew them.
    if (gui_) {
        gui_->BeginFrame();
        // Follows the same rule as RunList: the count is fixed at the start, and slots emptied on
        // the way are skipped.
        for (size_t i = 0, n = lists_[kGuiList].size(); i < n; ++i)
            if (Component* c = lists_[kGuiList][i]) c->DrawGui(*gui_);
    }
    scheduler_.RunSequences(true);
    // Runs after the last pass of the frame, so no list is being walked while objects are freed.
    // CompactLists comes next to close the gaps this leaves as well.
    ProcessDestroyQueue();
    CompactLists();
    ProgressStore::Get().Commit();
    if (pendingScene_ >= 0) {
        // Cleared before the load, so that a request made by a hook during it is kept for the next
        // frame.
        int index = std::exchange(pendingScene_, -1);
        DoSceneLoad(index);
    }
    Input::EndFrame();
}

// ---- scenes ----

const std::vector<std::string>& World::sceneNames() {
    if (!sceneListLoaded_) {
        std::string error;
        if (!SceneBuilder::LoadSceneList(sceneNames_, &error)) Log::Error(error);
        // Set after a failure too, so the list is read once and its error logged once.
        sceneListLoaded_ = true;
    }
    return sceneNames_;
}

int World::SceneIndex(std::string_view name) {
    auto& names = sceneNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string World::activeSceneName() {
    auto& names = sceneNames();
    // Empty before the first load and after Clear, when `activeScene_` is -1.
    return activeScene_ >= 0 && activeScene_ < static_cast<int>(names.size())
               ? names[static_cast<size_t>(activeScene_)]
               : std::string();
}

bool World::RequestLoadScene(int index) {
    if (index < 0 || index >= static_cast<int>(sceneNames().size())) {
        Log::Error("no scene with index " + std::to_string(index) + " in the scene list");
        return false;
    }
    // Only noted here; RunFrame loads it at its end. Of several requests in one frame the last one
    // wins.
    pendingScene_ = index;
    return true;
}

bool World::RequestLoadScene(std::string_view name) {
    int index = SceneIndex(name);
    if (index < 0) {
        Log::Error("no scene named '" + std::string(name) + "' in the scene list");
        return false;
    }
    pendingScene_ = index;
    return true;
}

bool World::LoadSceneNow(int index) {
    if (index < 0 || index >= static_cast<int>(sceneNames().size())) {
        Log::Error("no scene with index " + std::to_string(index) + " in the scene list");
        return false;
    }
    // Destroys the old scene before it returns, so a caller must not use pointers to its objects
    // afterwards.
    DoSceneLoad(index);
    return activeScene_ == index;
}

void World::DoSceneLoad(int index) {
    // Everything that does not survive goes first, with its hooks.
    std::vector<Ref<GameObject>> doomed;
    // Roots are enough, since DestroyNow takes the children along. Refs, because the hooks of one
    // root may destroy another.
    for (auto& o : objects_)
        if (o && !o->transform.parent() && !o->survives_) doomed.emplace_back(o.get());
    for (auto& r : doomed)
        if (GameObject* o = r.get(); o && !o->destroying_) DestroyNow(*o);
    // Destruction requested for survivors still happens; requests for the rest read null now.
    std::erase_if(destroyQueue_, [](const Ref<GameObject>& r) { return !r; });
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](const Ref<Component>& r) { return !r; }),
                        pendingStart_.end());
    CompactLists();
    // Set before the scene is built, because Adopt stamps each new object with the active scene.
    activeScene_ = index;
    const std::string& name = sceneNames()[static_cast<size_t>(index)];
    Trace::Emit("scene: " + std::to_string(index) + " " + name);
    std::string error;
    if (!SceneBuilder::BuildScene(name, &error)) Log::Error(error);
}

void World::Clear() {
    std::vector<Ref<GameObject>> all;
    for (auto& o : objects_)
        if (o && !o->transform.parent()) all.emplace_back(o.get());
    for (auto& r : all)
        if (GameObject* o = r.get(); o && !o->destroying_) DestroyNow(*o);
    // The tables are emptied only after the hooks have run, because DestroyNow and the hooks still
    // work with them.
    objects_.clear();
    liveObjects_ = 0;
    ++revision_;
    tagIndex_.clear();
    byType_.Clear();
    for (auto& l : lists_)
        l.clear();
    pendingStart_.clear();
    destroyQueue_.clear();
    delayedDestroys_.clear();
    scheduler_.Clear();
    activeScene_ = -1;
    pendingScene_ = -1;
    physicsAccumulator_ = 0;
}

}  // namespace eng
