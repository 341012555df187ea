#pragma once
// TweenHandle: the engine's generational Handle to a running tween or sequence. A stale handle (the
// tween finished or was killed) is harmless: setters do nothing and queries answer "not active". A
// handle belongs to the engine that made it; with no engine running it is inert.
#include "platform/core/Delegate.h"
#include "platform/core/SlotPool.h"
#include "platform/tween/Ease.h"

#include <cstdint>

namespace platform {

class Object;

enum class LoopType : uint8_t {
    Restart,     // every cycle starts again from the start value
    Yoyo,        // every other cycle plays backwards
    Incremental, // every cycle carries on from where the last one ended (sequences restart)
};

class TweenHandle {
public:
    TweenHandle() = default;

    // Chainable settings; each returns the same handle.
    TweenHandle SetEase(Ease ease) const;
    TweenHandle SetDelay(float seconds) const; // before the first cycle only
    // Number of cycles, -1 for endless. Zero counts as one.
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // True: runs on unscaled time, so it keeps playing while the game is paused with timeScale 0.
    TweenHandle SetUpdate(bool unscaledTime) const;
    TweenHandle OnUpdate(const Callback& callback) const;   // after every change of the value
    TweenHandle OnComplete(const Callback& callback) const; // once, when the last cycle ends
    // The end value becomes an offset from the start value captured when the tween starts.
    TweenHandle SetRelative(bool relative = true) const;
    // Plays from the given value to the current one; the given value is applied at once.
    TweenHandle From() const;
    // What Tween::Kill(target) and friends find it by; the tween ends quietly when the target dies.
    TweenHandle SetTarget(const Object& target) const;
    TweenHandle Pause() const;
    TweenHandle Play() const;

    // Stops where it is (complete = false, no callback) or jumps to the end and calls OnComplete.
    void Kill(bool complete = false) const;
    // Jumps to the end (of the current cycle for endless loops), calls OnComplete and ends.
    void Complete() const;

    bool IsActive() const;
    bool IsPlaying() const; // active and not paused
    float Elapsed() const;  // seconds played since the delay ended, all cycles included
    float Duration(bool includeLoops = true) const; // -1 for endless loops when includeLoops
    int CompletedLoops() const;

    explicit operator bool() const { return IsActive(); }
    bool operator==(const TweenHandle&) const = default;

protected:
    friend class TweenSystem;
    explicit TweenHandle(Handle handle) : handle(handle) {}

    Handle handle; // a slot of the tween system's pool; none by default
};

} // namespace platform
