#pragma once
// SequenceHandle: a tween made of other tweens and callbacks placed on a timeline. Tweens added to a
// sequence belong to it: they play, loop, complete and die with it. Build a sequence in the frame
// that creates it; once it has started playing its timeline is fixed.
#include "platform/tween/TweenHandle.h"

namespace platform {

class SequenceHandle : public TweenHandle {
public:
    SequenceHandle() = default;

    SequenceHandle Append(TweenHandle tween) const;               // after everything so far
    SequenceHandle Join(TweenHandle tween) const;                 // alongside the last one added
    SequenceHandle Insert(float atTime, TweenHandle tween) const; // at a time from the start
    SequenceHandle AppendCallback(const Callback& callback) const;
    SequenceHandle InsertCallback(float atTime, const Callback& callback) const;
    SequenceHandle AppendInterval(float seconds) const;
    SequenceHandle PrependInterval(float seconds) const; // pushes everything later

    // The common settings, returning the sequence so building can go on after them. A sequence's
    // ease applies to its whole timeline and is Linear unless set.
    SequenceHandle SetEase(Ease ease) const { return Same(TweenHandle::SetEase(ease)); }
    SequenceHandle SetDelay(float seconds) const { return Same(TweenHandle::SetDelay(seconds)); }
    SequenceHandle SetLoops(int loops, LoopType type = LoopType::Restart) const {
        return Same(TweenHandle::SetLoops(loops, type));
    }
    SequenceHandle SetUpdate(bool unscaledTime) const { return Same(TweenHandle::SetUpdate(unscaledTime)); }
    SequenceHandle OnUpdate(const Callback& callback) const { return Same(TweenHandle::OnUpdate(callback)); }
    SequenceHandle OnComplete(const Callback& callback) const {
        return Same(TweenHandle::OnComplete(callback));
    }
    SequenceHandle SetTarget(const Object& target) const { return Same(TweenHandle::SetTarget(target)); }

private:
    friend class TweenSystem;
    explicit SequenceHandle(Handle handle) : TweenHandle(handle) {}
    SequenceHandle Same(TweenHandle) const { return *this; }
};

} // namespace platform
