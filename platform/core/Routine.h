#pragma once
// Routines: C++20 coroutines started on a behaviour. Await Wait(seconds), WaitUnscaled(seconds),
// NextFrame(), WaitPhysicsStep() or WaitEndOfFrame(); a wait object may be kept and awaited again.
#include "platform/core/SlotPool.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace platform {

using RoutineHandle = Handle; // a started routine in the scheduler's pool; stale once it has ended

class Routine {
public:
    struct promise_type {
        Handle slot; // in the scheduler while started

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Coroutine frames come from a recycling pool so starting routines allocates nothing after warm-up.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size);
    };

    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine over (to the scheduler).
    std::coroutine_handle<promise_type> Release() {
        auto h = handle;
        handle = {};
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    std::coroutine_handle<promise_type> handle;
};

enum class WaitKind { Seconds, UnscaledSeconds, NextFrame, PhysicsStep, EndOfFrame };

struct WaitFor {
    WaitKind kind = WaitKind::NextFrame;
    float seconds = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> routine) const;
    void await_resume() const noexcept {}
};

inline WaitFor Wait(float seconds) {
    return {WaitKind::Seconds, seconds};
}
inline WaitFor WaitUnscaled(float seconds) {
    return {WaitKind::UnscaledSeconds, seconds};
}
inline WaitFor NextFrame() {
    return {WaitKind::NextFrame, 0};
}
inline WaitFor WaitPhysicsStep() {
    return {WaitKind::PhysicsStep, 0};
}
inline WaitFor WaitEndOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

} // namespace platform
