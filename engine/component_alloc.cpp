// Allocation of components. Each size class (16-byte steps up to 512 bytes) bump-allocates from
// 64 KiB slabs of its own and reuses freed blocks first, so components made one after another sit
// one after another: a frame pass over thousands of them touches far fewer cache lines and pages
// than one heap block each, spread among their objects. Larger or over-aligned components use the
// ordinary heap, and so does every component under AddressSanitizer, which must see each block.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/component.h"

namespace eng {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(BRASTION_SANITIZED)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kGrain = 16;
constexpr std::size_t kMaxPooled = 512;
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kClasses = kMaxPooled / kGrain;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
};

struct Pool {
    SizeClass classes[kClasses];
    std::vector<std::unique_ptr<char[]>> slabs;
};

// Never destroyed: components may still be freed while statics are torn down at exit.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

bool Pooled(std::size_t size) {
    return kPooled && size > 0 && size <= kMaxPooled;
}
std::size_t ClassOf(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

}  // namespace

void* Component::operator new(std::size_t size) {
    if (!Pooled(size)) return ::operator new(size);
    Pool& pool = ThePool();
    std::size_t index = ClassOf(size);
    SizeClass& c = pool.classes[index];
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    const std::size_t block = (index + 1) * kGrain;
    if (c.cursor == c.end) {
        // new char[] is aligned for any object that needs no more than the default alignment,
        // and every block size is a multiple of 16.
        pool.slabs.emplace_back(new char[kSlabBytes]);
        c.cursor = pool.slabs.back().get();
        c.end = c.cursor + kSlabBytes / block * block;
    }
    void* p = c.cursor;
    c.cursor += block;
    return p;
}

void* Component::operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!Pooled(size)) {
        ::operator delete(p, size);
        return;
    }
    SizeClass& c = ThePool().classes[ClassOf(size)];
    c.free = new (p) FreeBlock{c.free};
}

void Component::operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
    ::operator delete(p, size, align);
}

}  // namespace eng
