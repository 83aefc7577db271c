// The world's lists of components by the class searched for, behind every find-by-type: a search
// costs the number of components of that class, never a walk over the scene.
//
// Each class that is searched for gets two lists, in creation order (object first, then the
// component's place on it): `live` holds the enabled components of active objects, `all` every
// component of an object in the world that is not destroyed. The lists follow each change of an
// enabled or active flag, an attachment and a destruction at once, so a search made inside a hook
// sees what a walk over the scene would see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

class Component;

class ComponentLists {
public:
    struct Entry {
        uint64_t object, order;  // creation serials of the object and of the component
        Component* component;    // null once removed, until the list is compacted
    };
    struct List {
        std::vector<Entry> entries;
        size_t removed = 0;
    };

    // The lists of T and the classes derived from it.
    template <class T>
    const List& Of(bool includeInactive) {
        static const size_t index = Register(&IsA<T>);
        const Query& q = queries_[index];
        return includeInactive ? q.all : q.live;
    }

    // Brings the lists up to date with the component's flags; the world calls it after every
    // change of them.
    void Update(Component& c);
    // Forgets every listed component (the world is being cleared); the classes stay known.
    void Clear();

    // Whether a component is one a search finds.
    static bool Live(const Component& c);
    static bool Present(const Component& c);

private:
    struct Query {
        bool (*is)(const Component&);
        List live, all;
    };
    // The queries a concrete class belongs to, worked out from an instance; `known` says how
    // many of the queries were looked at.
    struct Membership {
        std::vector<size_t> queries;
        size_t known = 0;
    };

    template <class T>
    static bool IsA(const Component& c) {
        return dynamic_cast<const T*>(&c) != nullptr;
    }
    size_t Register(bool (*is)(const Component&));
    Membership& MembershipOf(const Component& c);
    static void Insert(List& l, Component& c);
    static void Remove(List& l, const Component& c);

    std::deque<Query> queries_;  // a deque: a list found stays put while another is added
    std::unordered_map<std::type_index, Membership> memberships_;
};

}  // namespace eng
