/*
 * Handles the memory and ownership side of routines: coroutine frames come from free lists by
 * size, a Routine destroys the frame it still holds, and awaiting a WaitFor passes the routine's
 * slot to the scheduler. After Release the Routine is empty, so destroying the frame is up to the
 * receiver.
 */
#include "platform/core/Routine.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"

#include <array>
#include <cstdlib>
#include <new>

namespace platform {
namespace {

// Size classes of 64 bytes up to 4 KiB; larger frames go to the heap directly.
constexpr std::size_t GRANULE = 64;
constexpr std::size_t CLASSES = 64;

struct FreeBlock {
    FreeBlock* next;
};

std::array<FreeBlock*, CLASSES>& FreeLists() {
    static std::array<FreeBlock*, CLASSES> lists{};
    return lists;
}

} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to whole granules: 100 bytes gives class 2, a 128-byte block. operator delete must
    // compute the same class, or a block could be reused for a frame too large for it.
    std::size_t cls = (size + GRANULE - 1) / GRANULE;
    if (cls >= CLASSES) return ::operator new(size);
    FreeBlock*& head = FreeLists()[cls];
    if (head) {
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    return ::operator new(cls* GRANULE);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) {
    std::size_t cls = (size + GRANULE - 1) / GRANULE;
    if (cls >= CLASSES) {
        ::operator delete(frame);
        return;
    }
    auto* block = static_cast<FreeBlock*>(frame);
    // The freed frame's own first bytes hold the link, so the list needs no extra memory.
    block->next = FreeLists()[cls];
    FreeLists()[cls] = block;
}

void Routine::promise_type::unhandled_exception() {
    Log::Error("A routine ended with an exception");
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = other.handle;
        other.handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

void WaitFor::await_suspend(std::coroutine_handle<Routine::promise_type> routine) const {
    Engine::Current().GetScheduler().Suspend(routine.promise().slot, *this);
}

} // namespace platform
