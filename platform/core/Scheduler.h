#pragma once
// Scheduler: the engine's routines (coroutines waiting on time, frames, physics steps or the end of the
// frame) and delayed calls. Everything here belongs to a behaviour and ends with it.
#include "platform/core/Delegate.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

#include <coroutine>
#include <vector>

namespace platform {

class Behaviour;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(Behaviour& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RoutineCount() const { return slots.Size(); }

    void AddInvoke(Behaviour& owner, const Callback& callback, float seconds);
    void CancelInvokesOf(Behaviour& owner);
    size_t InvokeCount() const { return invokes.size(); }

    void ResumeFrameWaits(); // timed waits and next-frame waits
    void RunDueInvokes();
    void ResumePhysicsWaits(); // at the end of each physics step
    void ResumeEndOfFrameWaits();
    void Clear();

    // Called by the awaitables.
    void Suspend(Handle routine, const WaitFor& wait);

private:
    struct Slot {
        std::coroutine_handle<Routine::promise_type> handle;
        Behaviour* owner = nullptr;
        WaitKind kind = WaitKind::NextFrame;
        double wakeAt = 0;
        int64_t wakeFrame = 0;
        bool running = false;
        bool stopRequested = false;
    };
    using Waiting = Handle;
    struct PendingInvoke {
        Callback callback;
        Behaviour* owner;
        ObjectId ownerId;
        double at;
        uint64_t sequence; // request order, for calls due at the same time
    };

    void Resume(Handle routine);
    void Finish(Handle routine);
    void ResumeQueue(std::vector<Waiting>& queue, std::vector<Waiting>& scratch,
                     bool (Scheduler::*ready)(const Slot&) const);
    bool FrameReady(const Slot& slot) const;
    bool AlwaysReady(const Slot&) const { return true; }

    const Clock& clock;
    SlotPool<Slot> slots;
    std::vector<Waiting> frameQueue, physicsQueue, endOfFrameQueue, scratch;
    std::vector<PendingInvoke> invokes;
    std::vector<PendingInvoke> dueInvokes;
    uint64_t nextInvokeSequence = 0;
};

} // namespace platform
