/*
 * Gives each Object a table slot for its lifetime and bumps the slot's generation at destruction,
 * so older handles stop matching.
 */
#include "engine/object.h"

namespace eng {

std::vector<HandleTable::Entry>& HandleTable::Slots() {
    static std::vector<Entry> slots(1);  // slot 0 stays empty
    return slots;
}
std::vector<uint32_t>& HandleTable::FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}

Object::Object() {
    auto& slots = HandleTable::Slots();
    auto& free = HandleTable::FreeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
        // Growth can move the entries, so the pointer and size that Lookup reads are refreshed.
        HandleTable::entries_ = slots.data();
        HandleTable::size_ = slots.size();
    }
    slots[slot_].object = this;
    generation_ = slots[slot_].generation;
}

Object::~Object() {
    auto& e = HandleTable::Slots()[slot_];
    e.object = nullptr;
    // Past 0xffffffff the generation wraps to 0, which RefBase reads as null, so it becomes 1.
    if (++e.generation == 0) e.generation = 1;
    HandleTable::FreeSlots().push_back(slot_);
}

}  // namespace eng
