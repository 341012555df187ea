/*
 * Runs coroutines and delayed calls on behalf of behaviours. Start gives a routine a slot and runs
 * it at once; when it waits, Suspend records the wake condition and puts its handle in one of
 * three queues, which the Resume...Waits methods go through at their point in the frame. Queues
 * hold handles and not pointers, so a routine stopped while waiting leaves a stale entry that is
 * dropped later. Delayed calls live in a separate list, emptied by RunDueInvokes. Counters on the
 * behaviour follow both kinds of work.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace platform {

Scheduler::Scheduler(const Clock& clock) : clock(clock) {}

Scheduler::~Scheduler() {
    Clear();
}

// Runs the routine up to its first wait before returning, so a short routine may already be
// finished and the returned handle stale.
RoutineHandle Scheduler::Start(Behaviour& owner, Routine routine) {
    // Release hands over the coroutine frame, so from here on each path must either store it in a
    // slot or destroy it.
    auto handle = routine.Release();
    if (!handle) return {};
    if (owner.IsDestroyed() || !owner.GetSceneObject().ActiveInHierarchy()) {
        Log::Warning("A routine cannot start on an inactive or destroyed object", &owner);
        handle.destroy();
        return {};
    }
    const RoutineHandle started = slots.Add();
    Slot& slot = *slots.Get(started);
    slot.handle = handle;
    slot.owner = &owner;
    // Set before the first run, which may already reach a wait.
    handle.promise().slot = started;
    ++owner.routineCount;
    Resume(started);
    return started;
}

void Scheduler::Resume(Handle routine) {
    // Marks the routine as executing, so a Stop from inside it only sets stopRequested. Destroying
    // a coroutine frame that is not suspended is undefined behaviour; the request is honoured
    // below, once control is back.
    slots.Get(routine)->running = true;
    slots.Get(routine)->handle.resume();
    // The pool may have grown while the routine ran.
    Slot& slot = *slots.Get(routine);
    slot.running = false;
    if (slot.handle.done() || slot.stopRequested) Finish(routine);
}

// The handle and owner are copied out because the slot is given up first. With the slot gone
// before the frame is destroyed, a destructor in the routine that calls Stop on it finds nothing,
// and the frame is not destroyed twice.
void Scheduler::Finish(Handle routine) {
    Slot& slot = *slots.Get(routine);
    auto handle = slot.handle;
    Behaviour* owner = slot.owner;
    slots.Remove(routine);
    if (owner) --owner->routineCount;
    handle.destroy();
}

void Scheduler::Stop(RoutineHandle routine) {
    Slot* slot = slots.Get(routine);
    if (!slot) return;
    if (slot->running)
        slot->stopRequested = true;
    else
        Finish(routine);
}

// Turns false as soon as a stop is requested, even while the routine is still executing towards
// its next wait.
bool Scheduler::IsRunning(RoutineHandle routine) const {
    const Slot* slot = slots.Get(routine);
    return slot && !slot->stopRequested;
}

void Scheduler::StopAllOf(Behaviour& owner) {
    if (owner.routineCount == 0) return;
    slots.ForEach([&](Handle routine, Slot& slot) {
        if (slot.owner != &owner) return;
        if (slot.running)
            slot.stopRequested = true;
        else
            Finish(routine);
    });
}

void Scheduler::Suspend(Handle routine, const WaitFor& wait) {
    Slot& slot = *slots.Get(routine);
    slot.kind = wait.kind;
    const Waiting entry = routine;
    switch (wait.kind) {
    case WaitKind::Seconds:
        // A wait of 0.5 seconds begun at time 10 wakes at 10.5. The sum is kept in double, as is
        // the clock it is compared with.
        slot.wakeAt = clock.time + wait.seconds;
        frameQueue.push_back(entry);
        break;
    case WaitKind::UnscaledSeconds:
        slot.wakeAt = clock.unscaledTime + wait.seconds;
        frameQueue.push_back(entry);
        break;
    case WaitKind::NextFrame:
        // Waiting in frame 7 gives 8, so a pass later in frame 7 puts the routine back in the
        // queue.
        slot.wakeFrame = clock.frameCount + 1;
        frameQueue.push_back(entry);
        break;
    case WaitKind::PhysicsStep:
        physicsQueue.push_back(entry);
        break;
    case WaitKind::EndOfFrame:
        endOfFrameQueue.push_back(entry);
        break;
    }
}

bool Scheduler::FrameReady(const Slot& slot) const {
    constexpr double EPSILON = 1e-7; // frame times add up with rounding
    switch (slot.kind) {
    case WaitKind::Seconds:
        // With wakeAt 2.0 and a clock at 1.99999995, the tolerance lifts the left side to
        // 2.00000005, so the routine wakes now and not one frame late.
        return clock.time + EPSILON >= slot.wakeAt;
    case WaitKind::UnscaledSeconds:
        return clock.unscaledTime + EPSILON >= slot.wakeAt;
    case WaitKind::NextFrame:
        return clock.frameCount >= slot.wakeFrame;
    default:
        return true;
    }
}

void Scheduler::ResumeQueue(std::vector<Waiting>& queue, std::vector<Waiting>& buffer,
                            bool (Scheduler::*ready)(const Slot&) const) {
    if (queue.empty()) return;
    buffer.swap(queue); // routines that wait again land in the fresh queue, not in this pass
    for (const Waiting& w : buffer) {
        // Looked up for each entry, since a routine resumed earlier in this pass may have stopped
        // this one.
        const Slot* slot = slots.Get(w);
        if (!slot) continue;
        if ((this->*ready)(*slot))
            Resume(w);
        else
            queue.push_back(w);
    }
    // Must end empty, because the next swap turns this buffer into the live queue. Clearing keeps
    // its capacity for reuse.
    buffer.clear();
}

void Scheduler::ResumeFrameWaits() {
    ResumeQueue(frameQueue, scratch, &Scheduler::FrameReady);
}
void Scheduler::ResumePhysicsWaits() {
    ResumeQueue(physicsQueue, scratch, &Scheduler::AlwaysReady);
}
void Scheduler::ResumeEndOfFrameWaits() {
    ResumeQueue(endOfFrameQueue, scratch, &Scheduler::AlwaysReady);
}

void Scheduler::AddInvoke(Behaviour& owner, const Callback& callback, float seconds) {
    if (owner.IsDestroyed()) return;
    invokes.push_back({callback, &owner, owner.Id(), clock.time + seconds, nextInvokeSequence++});
    // Every pending call may fall due in one frame; grow that buffer now, not in the middle of play.
    if (dueInvokes.capacity() < invokes.capacity()) dueInvokes.reserve(invokes.capacity());
    ++owner.invokeCount;
}

void Scheduler::CancelInvokesOf(Behaviour& owner) {
    std::erase_if(invokes, [&owner](const PendingInvoke& p) { return p.owner == &owner; });
    // The count is reset as a whole, since the line above removed every pending call of this
    // owner.
    owner.invokeCount = 0;
}

void Scheduler::RunDueInvokes() {
    if (invokes.empty()) return;
    constexpr double EPSILON = 1e-7;
    // One pass: due calls move out and the rest close up in order.
    size_t kept = 0;
    // With due times 3, 1, 5 and the clock at 3, the first two move to dueInvokes and 5 closes up
    // into position 0. After sorting, the call due at 1 runs before the one due at 3.
    for (size_t i = 0; i < invokes.size(); ++i) {
        if (clock.time + EPSILON >= invokes[i].at) {
            --invokes[i].owner->invokeCount;
            dueInvokes.push_back(invokes[i]);
        } else {
            if (kept != i) invokes[kept] = invokes[i];
            ++kept;
        }
    }
    invokes.erase(invokes.begin() + static_cast<std::ptrdiff_t>(kept), invokes.end());
    // By due time, then by request order. std::sort works in place; stable_sort would allocate a buffer.
    std::sort(dueInvokes.begin(), dueInvokes.end(), [](const PendingInvoke& a, const PendingInvoke& b) {
        return a.at != b.at ? a.at < b.at : a.sequence < b.sequence;
    });
    // An earlier callback may have destroyed this owner, so it is looked up by id before its call
    // runs.
    for (const PendingInvoke& p : dueInvokes)
        if (Object::Find(p.ownerId)) p.callback();
    dueInvokes.clear();
}

void Scheduler::Clear() {
    slots.ForEach([](Handle, Slot& slot) {
        slot.handle.destroy();
        if (slot.owner) slot.owner->routineCount = 0;
    });
    slots.Clear();
    frameQueue.clear();
    physicsQueue.clear();
    endOfFrameQueue.clear();
    // The owner pointer is followed only if its id still finds a live object.
    for (auto& p : invokes)
        if (Object::Find(p.ownerId)) p.owner->invokeCount = 0;
    invokes.clear();
}

} // namespace platform
