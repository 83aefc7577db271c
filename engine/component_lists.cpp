/*
 * Keeps two sorted lists for each registered query: the components present in the world, and those
 * of them that are live. Register fills both from the components already listed; after that Update
 * compares a component's state with its listedAll_ and listedLive_ flags and passes changes to
 * Insert and Remove. A removed component leaves a gap, a null pointer under its old key, so the
 * entries stay sorted and searchable until enough gaps gather to be erased.
 */
#include "engine/detail/component_lists.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/world.h"

namespace eng {

namespace {
// Compacted once this many of a list's entries are gaps.
bool WantsCompaction(const ComponentLists::List& l) {
    // Twenty gaps among 39 entries are compacted, among 40 they are not; up to 16 gaps stay in a
    // list of any length.
    return l.removed > 16 && l.removed * 2 > l.entries.size();
}
bool Before(const ComponentLists::Entry& a, const ComponentLists::Entry& b) {
    return a.object != b.object ? a.object < b.object : a.order < b.order;
}
}  // namespace

bool ComponentLists::Present(const Component& c) {
    const GameObject* o = c.owner_;
    return o && o->serial_ && !c.destroyed_ && !o->destroying_;
}

bool ComponentLists::Live(const Component& c) {
    return Present(c) && c.enabled_ && c.owner_->activeInHierarchy_;
}

size_t ComponentLists::Register(bool (*is)(const Component&)) {
    queries_.push_back({is, {}, {}});
    Query& q = queries_.back();
    // Objects in creation order and components in their order: the lists come out sorted.
    for (GameObject* o : World::Get().AllObjects())
        for (auto& c : o->components()) {
            if (!is(*c)) continue;
            Entry e{o->serial_, c->serial_, c.get()};
            if (c->listedAll_) q.all.entries.push_back(e);
            if (c->listedLive_) q.live.entries.push_back(e);
        }
    return queries_.size() - 1;
}

ComponentLists::Membership& ComponentLists::MembershipOf(const Component& c) {
    Membership& m = memberships_[std::type_index(typeid(c))];
    // The answers are cached by exact type, so is must depend on the class alone; known makes a
    // later call test just the queries added since.
    for (; m.known < queries_.size(); ++m.known)
        if (queries_[m.known].is(c)) m.queries.push_back(m.known);
    return m;
}

void ComponentLists::Insert(List& l, Component& c) {
    Entry e{c.owner_->serial_, c.serial_, &c};
    auto& v = l.entries;
    if (v.empty() || Before(v.back(), e)) {
        v.push_back(e);
        return;
    }
    auto it = std::lower_bound(v.begin(), v.end(), e, Before);
    if (it != v.end() && !it->component && !Before(e, *it)) {
        it->component = &c;  // back in its old place
        --l.removed;
        return;
    }
    v.insert(it, e);
}

void ComponentLists::Remove(List& l, const Component& c) {
    Entry key{c.owner_->serial_, c.serial_, nullptr};
    auto& v = l.entries;
    auto it = std::lower_bound(v.begin(), v.end(), key, Before);
    if (it == v.end() || it->component != &c) return;
    it->component = nullptr;
    ++l.removed;
    if (WantsCompaction(l)) {
        std::erase_if(v, [](const Entry& e) { return !e.component; });
        l.removed = 0;
    }
}

void ComponentLists::Update(Component& c) {
    const bool all = Present(c), live = all && Live(c);
    if (all == c.listedAll_ && live == c.listedLive_) return;
    Membership& m = MembershipOf(c);
    for (size_t q : m.queries) {
        Query& query = queries_[q];
        if (all != c.listedAll_) all ? Insert(query.all, c) : Remove(query.all, c);
        if (live != c.listedLive_) live ? Insert(query.live, c) : Remove(query.live, c);
    }
    // Written after the loop, since every query in it must compare with the old flags.
    c.listedAll_ = all;
    c.listedLive_ = live;
}

void ComponentLists::Clear() {
    // The queries themselves stay, so indices returned by Register remain valid.
    for (Query& q : queries_) {
        q.all = {};
        q.live = {};
    }
}

}  // namespace eng
