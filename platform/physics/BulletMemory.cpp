#include "platform/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform::bullet_memory {
namespace {

// Blocks of 16 B .. 64 KiB in power-of-two classes, carved from 1 MiB arenas that live as long as the
// process. A freed block goes on its class's free list; larger requests go straight to the heap. A
// block's class sits in a small header before it; whether a pointer is ours is told by the arena it
// lies in, so blocks Bullet took from the heap before the pools were installed are freed as before.
constexpr size_t MIN_SHIFT = 4;
constexpr size_t MAX_SHIFT = 16;
constexpr size_t CLASSES = MAX_SHIFT - MIN_SHIFT + 1;
constexpr size_t HEADER = 16; // keeps the block as aligned as malloc's
constexpr size_t ARENA = size_t{1} << 20;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::mutex lock;
    std::array<FreeBlock*, CLASSES> freeLists{};
    std::vector<char*> arenas; // reserved once, so growing it never allocates inside a frame
    char* cursor = nullptr;
    char* end = nullptr;

    Pools() { arenas.reserve(4096); }

    bool Owns(const void* pointer) const {
        const char* p = static_cast<const char*>(pointer);
        for (const char* arena : arenas)
            if (p >= arena && p < arena + ARENA) return true;
        return false;
    }
};

Pools& ThePools() {
    static Pools* pools = new Pools(); // outlives every static Bullet object that frees at exit
    return *pools;
}

size_t ClassOf(size_t size) {
    size_t c = 0;
    while ((size_t{1} << (c + MIN_SHIFT)) < size)
        ++c;
    return c;
}

void* Allocate(size_t size) {
    const size_t total = size + HEADER;
    if (total > (size_t{1} << MAX_SHIFT)) return std::malloc(size);
    const size_t c = ClassOf(total);
    Pools& pools = ThePools();
    std::lock_guard guard(pools.lock);
    char* block;
    if (FreeBlock* head = pools.freeLists[c]) {
        pools.freeLists[c] = head->next;
        block = reinterpret_cast<char*>(head);
    } else {
        const size_t blockSize = size_t{1} << (c + MIN_SHIFT);
        if (!pools.cursor || pools.cursor + blockSize > pools.end) {
            if (pools.arenas.size() == pools.arenas.capacity()) return std::malloc(size); // give up pooling
            char* arena = static_cast<char*>(std::malloc(ARENA));
            if (!arena) return nullptr;
            pools.arenas.push_back(arena);
            pools.cursor = arena;
            pools.end = arena + ARENA;
        }
        block = pools.cursor;
        pools.cursor += blockSize;
    }
    *reinterpret_cast<size_t*>(block) = c;
    return block + HEADER;
}

void Free(void* pointer) {
    if (!pointer) return;
    Pools& pools = ThePools();
    std::lock_guard guard(pools.lock);
    if (!pools.Owns(pointer)) {
        std::free(pointer);
        return;
    }
    char* block = static_cast<char*>(pointer) - HEADER;
    const size_t c = *reinterpret_cast<size_t*>(block);
    auto* freed = reinterpret_cast<FreeBlock*>(block);
    freed->next = pools.freeLists[c];
    pools.freeLists[c] = freed;
}

} // namespace

void Install() {
    static const bool installed = [] {
        ThePools();
        btAlignedAllocSetCustom(Allocate, Free);
        return true;
    }();
    (void)installed;
}

} // namespace platform::bullet_memory
