/*
 * Carries out calls on a handle by looking up the pooled record it names and editing that record,
 * so the handle itself holds no tween state. Each call resolves the handle afresh through
 * TweenSystem, and a null result turns a setter into a no-op and a query into false or zero. Plain
 * settings are written straight into the record, where the next frame step reads them. From, Kill
 * and Complete go to TweenSystem instead, because they move the value or end the tween.
 */
#include "platform/tween/TweenHandle.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Goes through Existing() so that a call without an engine stays silent. Use the pointer within
// the call and do not keep it: records are recycled for other tweens.
TweenCore* Find(TweenHandle handle) {
    TweenSystem* system = TweenSystem::Existing();
    return system ? system->Resolve(handle) : nullptr;
}

// A part of a sequence has its place on the timeline fixed when it is added.
bool TimingLocked(const TweenCore& core) {
    // The parent's item stores a length worked out from delay and loops when the tween was added,
    // so a later change would disagree with the timeline.
    if (core.parent == TweenCore::NONE) return false;
    Log::Warning("Tween: set delay and loops before adding a tween to a sequence");
    return true;
}

} // namespace

TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (TweenCore* c = Find(*this)) c->ease = ease;
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    TweenCore* c = Find(*this);
    if (!c || TimingLocked(*c)) return *this;
    // The finite test is needed because NaN < 0 is false and would slip through.
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::Warning("Tween: a delay must be zero or more seconds; using 0");
        seconds = 0;
    }
    c->delay = seconds;
    return *this;
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const {
    TweenCore* c = Find(*this);
    if (!c || TimingLocked(*c)) return *this;
    // -5 becomes -1, 0 becomes 1 and 3 stays 3, so later code can test loops < 0 for endless and
    // otherwise count on at least one cycle.
    c->loops = loops < 0 ? -1 : std::max(1, loops);
    c->loopType = type;
    return *this;
}

TweenHandle TweenHandle::SetUpdate(bool unscaledTime) const {
    if (TweenCore* c = Find(*this)) c->unscaled = unscaledTime;
    return *this;
}

TweenHandle TweenHandle::OnUpdate(const Callback& callback) const {
    if (TweenCore* c = Find(*this)) {
        c->onUpdate = callback;
        // The frame step tests this flag, so passing an empty callback switches updates off again.
        c->hasUpdate = static_cast<bool>(callback);
    }
    return *this;
}

TweenHandle TweenHandle::OnComplete(const Callback& callback) const {
    if (TweenCore* c = Find(*this)) c->onComplete = callback;
    return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
    TweenCore* c = Find(*this);
    if (!c) return *this;
    // The flag is used up when the end value is resolved at the start. From() also marks the tween
    // as started, so SetRelative() has to come before it.
    if (c->started) {
        Log::Warning("Tween: SetRelative() must be set before the tween starts");
        return *this;
    }
    c->relative = relative;
    return *this;
}

TweenHandle TweenHandle::From() const {
    if (TweenSystem* system = TweenSystem::Existing()) system->From(*this);
    return *this;
}

TweenHandle TweenHandle::SetTarget(const Object& target) const {
    if (TweenCore* c = Find(*this)) {
        // Keeps the id and not a pointer, so each step can look the object up and notice that it
        // has died.
        c->target = target.Id();
        c->hasTarget = true;
    }
    return *this;
}

TweenHandle TweenHandle::Pause() const {
    // The frame pass skips a paused tween before adding frame time, so Play() carries on from the
    // same point.
    if (TweenCore* c = Find(*this)) c->paused = true;
    return *this;
}

TweenHandle TweenHandle::Play() const {
    if (TweenCore* c = Find(*this)) c->paused = false;
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    if (TweenSystem* system = TweenSystem::Existing()) system->Kill(*this, complete);
}

void TweenHandle::Complete() const {
    if (TweenSystem* system = TweenSystem::Existing()) system->Complete(*this);
}

bool TweenHandle::IsActive() const {
    return Find(*this) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    const TweenCore* c = Find(*this);
    return c && !c->paused;
}

float TweenHandle::Elapsed() const {
    const TweenCore* c = Find(*this);
    // time includes the delay: with a delay of 2, time 1.5 gives 0 and time 5 gives 3.
    return c ? static_cast<float>(std::max(0.0, c->time - c->delay)) : 0.0f;
}

float TweenHandle::Duration(bool includeLoops) const {
    const TweenCore* c = Find(*this);
    if (!c) return 0;
    if (!includeLoops) return c->duration;
    // Three cycles of 2 seconds give 6; the delay is not counted.
    return c->loops < 0 ? -1.0f : c->duration * static_cast<float>(c->loops);
}

int TweenHandle::CompletedLoops() const {
    const TweenCore* c = Find(*this);
    if (!c || c->duration <= 0) return 0;
    // Duration 2, delay 1 and time 6 give floor(5 / 2) = 2 finished cycles.
    const double cycles = std::floor(std::max(0.0, c->time - c->delay) / c->duration);
    // Limited before the cast, since converting a double beyond the int range is undefined.
    const int done = static_cast<int>(std::min(cycles, 2147483647.0));
    return c->loops < 0 ? done : std::min(done, c->loops);
}

} // namespace platform
