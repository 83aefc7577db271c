// A list of pointers in the order they came, each element keeping its place in the list, so
// that taking one out is constant time however long the list: it leaves a hole (null), and the
// holes are squeezed out once they are half the list (never more holes than elements, so a list
// that is never read stays small) or when the owner asks before reading it.
#pragma once

#include <cstddef>
#include <vector>

namespace eng::detail {

template <class T, std::size_t T::*Slot>
struct HoleList {
    std::vector<T*> items;  // null: a hole
    std::size_t holes = 0;

    std::size_t count() const { return items.size() - holes; }
    void Add(T* x) {
        x->*Slot = items.size();
        items.push_back(x);
    }
    void Remove(T* x) {
        const std::size_t i = x->*Slot;
        if (i >= items.size() || items[i] != x) return;
        items[i] = nullptr;
        if (++holes * 2 > items.size()) Squeeze();
    }
    void Squeeze() {
        if (!holes) return;
        std::size_t n = 0;
        for (T* x : items)
            if (x) {
                x->*Slot = n;
                items[n++] = x;
            }
        items.resize(n);
        holes = 0;
    }
    void Clear() {
        items.clear();
        holes = 0;
    }
};

}  // namespace eng::detail
