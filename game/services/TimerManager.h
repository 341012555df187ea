#pragma once
// TimerManager: runs a callback once after some seconds (timer) or some ticks (frame counter). It ticks
// once after every physics step, on the fixed step length. Callbacks are told apart by their function
// alone, so a stop names "this function" whatever object it runs on. Belongs to its scene: a reload
// drops every pending holder without calling back.
#include "platform/core/Behaviour.h"
#include "platform/core/Delegate.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <memory>
#include <vector>

class TimerManager : public platform::Behaviour {
public:
    // What both holder kinds share; only their unit (seconds or ticks) and when they fire differ.
    // A stopped holder (mInfo cleared, disabled set) stays until its next tick drops it; a one-shot
    // leaves as soon as its callback has run.
    template <class Duration> class Holder {
    public:
        enum class Step { Wait, Fire, Drop };

        Holder(const platform::Callback& action, Duration duration, bool isRepeat)
            : mInfo(action), trgt(action.Target()), startDuration(duration), duration(duration),
              repeat(isRepeat), disabled(!action) {}

        platform::Callback mInfo; // compared by function only; empty once finished or stopped
                                  // (an empty callback makes a holder that is dropped at once)
        platform::ObjectId trgt;  // the object the callback runs on
        Duration startDuration = 0;
        Duration duration = 0; // left
        bool repeat = false;
        bool disabled = false;

        void Disable();
        bool Matches(const platform::Callback& checkAction) const;

    protected:
        // Subtracts delta; Fire once the remainder is below 0 (or at 0 too), Drop when disabled.
        Step Advance(Duration delta, bool fireAtZero);
    };

    class TimerHolder : public Holder<float> { // seconds
    public:
        using Holder::Holder;
        Step TickTock(float delta) { return Advance(delta, false); } // exactly 0 left waits a tick
    };

    class FrameHolder : public Holder<int32_t> { // ticks
    public:
        using Holder::Holder;
        Step TickTock(int32_t delta) { return Advance(delta, true); } // 3 fires in the third tick
    };

    static inline platform::Ref<TimerManager> instance;

    TimerManager() = default;
    // A copy starts with nothing pending.
    TimerManager(const TimerManager& other) : Behaviour(other) {}

    void SetTimer(float duration, const platform::Callback& OnDone, bool isRepeat = false);
    void SetFrame(int frameCount, const platform::Callback& OnDone, bool isRepeat = false);

    void Stop(const platform::Callback& checkAction);       // first timer and first frame counter
    void StopTimer(const platform::Callback& checkAction);  // first timer
    void StopFramer(const platform::Callback& checkAction); // first frame counter
    void StopAll(const platform::Callback& checkAction);    // every match of both lists
    void StopAllTimer(const platform::Callback& checkAction);
    void StopAllFramer(const platform::Callback& checkAction);
    void StopAll(); // every holder

    // Pending holders in scheduling order; a stopped one stays until its next tick drops it.
    const std::vector<std::unique_ptr<TimerHolder>>& Timers() const { return timers.pending; }
    const std::vector<std::unique_ptr<FrameHolder>>& Framers() const { return framers.pending; }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    platform::Routine CustomUpdate();
    void Tick();

    // Holders live behind pointers: a callback may schedule more, which must not move the one running.
    // Each list keeps what it has made for reuse, with room reserved for all of it, so that scheduling
    // and ticking allocate only when more holders are pending than ever before.
    template <class H> struct List {
        std::vector<std::unique_ptr<H>> pending;
        std::vector<std::unique_ptr<H>> spare;
        std::vector<H*> snapshot; // what a tick walks
        // Takes a firing one-shot's place in `pending` while its callback runs, so the holder itself
        // is already spare and the callback re-arming it allocates nothing.
        std::unique_ptr<H> standIn;
        size_t made = 0;
    };

    List<TimerHolder> timers;
    List<FrameHolder> framers;
    platform::WaitFor endOfFrame = platform::WaitPhysicsStep(); // the end of the next physics step
};
