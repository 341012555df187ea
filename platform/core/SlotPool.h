#pragma once
// SlotPool<T>: values in recycled slots, reached through small generational handles. A slot's
// generation changes when its value is removed, so a stale handle reads as none even after the slot
// has been reused. Index 0 is never used: a default Handle is the null handle.
// Everything the engine hands out by handle (objects, routines, colliders, tweens, bodies, agents,
// animators) lives in one of these.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

struct Handle {
    uint32_t index = 0; // 0: none
    uint32_t generation = 0;

    explicit operator bool() const { return index != 0; }
    bool operator==(const Handle&) const = default;
};

template <class T> class SlotPool {
public:
    SlotPool() : slots(1) {}

    // Puts a value in a free slot (the most recently freed one first) and returns its handle.
    template <class... A> Handle Add(A&&... args) {
        uint32_t index;
        if (freeHead != 0) {
            index = freeHead;
            freeHead = slots[index].nextFree;
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& slot = slots[index];
        slot.value = T(std::forward<A>(args)...);
        slot.live = true;
        ++live;
        return {index, slot.generation};
    }

    // The value behind a handle, or null when the handle is none or stale.
    T* Get(Handle handle) {
        if (handle.index == 0 || handle.index >= slots.size()) return nullptr;
        Slot& slot = slots[handle.index];
        return slot.live && slot.generation == handle.generation ? &slot.value : nullptr;
    }
    const T* Get(Handle handle) const { return const_cast<SlotPool*>(this)->Get(handle); }
    bool Contains(Handle handle) const { return Get(handle) != nullptr; }

    // Frees the slot; the value is reset to T{} so whatever it held is let go now. False when stale.
    bool Remove(Handle handle) {
        if (!Get(handle)) return false;
        Slot& slot = slots[handle.index];
        slot.value = T{};
        slot.live = false;
        ++slot.generation;
        if (slot.generation == 0) slot.generation = 1; // wrapped: 0 stays the generation of none
        slot.nextFree = freeHead;
        freeHead = handle.index;
        --live;
        return true;
    }

    // Every live value in slot order, with its handle. `visit` may remove the value it is given.
    template <class F> void ForEach(F&& visit) {
        for (uint32_t i = 1; i < slots.size(); ++i)
            if (slots[i].live) visit(Handle{i, slots[i].generation}, slots[i].value);
    }

    // Removes every value; every handle given out so far reads as none afterwards.
    void Clear() {
        for (uint32_t i = 1; i < slots.size(); ++i)
            if (slots[i].live) Remove(Handle{i, slots[i].generation});
    }

    size_t Size() const { return live; }
    size_t Capacity() const { return slots.size() - 1; } // slots made so far
    void Reserve(size_t count) { slots.reserve(count + 1); }

private:
    struct Slot {
        T value{};
        uint32_t generation = 1;
        uint32_t nextFree = 0;
        bool live = false;
    };
    std::vector<Slot> slots; // slot 0 stays empty
    uint32_t freeHead = 0;
    size_t live = 0;
};

} // namespace platform
