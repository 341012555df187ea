/*
 * Runs two independent countdowns, one in seconds and one in frames. A request only fills its
 * slot; OnFrame counts it down and fires it. A non-empty callback is what marks a slot as pending,
 * so the counters mean nothing without one.
 */
#include "game/services/DelayManager.h"

#include "platform/core/Instance.h"
#include "platform/core/Time.h"

namespace OrvoTemplate {

using platform::Callback;

void DelayManager::OnCreate() {
    if (!platform::ClaimPersistentInstance(instance, *this)) return;
}

void DelayManager::OnFrame() {
    if (onCompleteWithDuration) {
        duration -= platform::Time::DeltaTime();
        if (duration <= 0) OnDurationEnd();
    }
    // Seconds are handled first, so a one-frame delay requested by a duration callback fires in
    // this same pass.
    if (onCompleteWithFrameCount) {
        --frameCount;
        if (frameCount <= 0) OnFrameCountEnd();
    }
}

// The argument type picks the unit: Delay(2.0f, f) waits two seconds, Delay(2, f) two frames.
void DelayManager::Delay(float _duration, const Callback& _onComplete) {
    DelayWithDuration(_duration, _onComplete);
}

// Zero or a negative duration does not fire here but on the next OnFrame.
void DelayManager::DelayWithDuration(float _duration, const Callback& _onComplete) {
    duration = _duration;
    onCompleteWithDuration = _onComplete;
}

void DelayManager::Delay(int _frameCount, const Callback& _onComplete) {
    DelayWithFrameCount(_frameCount, _onComplete);
}

void DelayManager::DelayWithFrameCount(int _frameCount, const Callback& _onComplete) {
    frameCount = _frameCount;
    onCompleteWithFrameCount = _onComplete;
}

void DelayManager::CancelDuration() {
    onCompleteWithDuration = Callback();
    duration = 0;
}

void DelayManager::CancelFrameCount() {
    onCompleteWithFrameCount = Callback();
    frameCount = 0;
}

void DelayManager::CancelAll() {
    CancelDuration();
    CancelFrameCount();
}

// The slot is cleared after the callback returns, so a request of the same kind made inside it is dropped.
void DelayManager::OnDurationEnd() {
    Callback call = onCompleteWithDuration; // the callback may overwrite the slot while it runs
    call();
    CancelDuration();
}

void DelayManager::OnFrameCountEnd() {
    Callback call = onCompleteWithFrameCount;
    call();
    CancelFrameCount();
}

} // namespace OrvoTemplate
