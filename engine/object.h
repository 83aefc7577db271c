// Every scene object and component is an Object with a slot in one handle table; a Ref is a weak
// handle (slot + generation) that reads as null once its target is destroyed, so no pointer
// dangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t HandleSlot() const { return slot_; }
    uint32_t HandleGeneration() const { return generation_; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// The table behind Ref. Slots are reused; each reuse bumps the slot's generation.
class HandleTable {
public:
    static Object* Lookup(uint32_t slot, uint32_t generation) {
        if (slot >= size_) return nullptr;
        const Entry& e = entries_[slot];
        return e.generation == generation ? e.object : nullptr;
    }

private:
    friend class Object;
    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Entry>& Slots();
    static std::vector<uint32_t>& FreeSlots();
    // Where Slots() keeps its entries, kept up as it grows: every Ref read looks here, and
    // plain values need no call or first-use check.
    static inline const Entry* entries_ = nullptr;
    static inline size_t size_ = 0;
};

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* o)
        : slot_(o ? o->HandleSlot() : 0), generation_(o ? o->HandleGeneration() : 0) {}
    Object* GetObject() const {
        return generation_ ? HandleTable::Lookup(slot_, generation_) : nullptr;
    }
    void Reset() { slot_ = generation_ = 0; }
    bool SameTarget(const RefBase& o) const {
        return slot_ == o.slot_ && generation_ == o.generation_;
    }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0 never names a live object
};

// Weak handle to an Object of type T. Converts to bool: true while the target lives.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* t) : RefBase(t) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : RefBase(other.get()) {}

    T* get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.SameTarget(b); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
};

}  // namespace eng
