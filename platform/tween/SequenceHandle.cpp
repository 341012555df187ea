/*
 * Each building call passes this handle and its arguments to the tween system, which does the
 * placing, and returns the same handle so calls can be chained. When no system exists the step is
 * dropped silently and the chain still goes on.
 */
#include "platform/tween/SequenceHandle.h"

#include "platform/tween/TweenSystem.h"

namespace platform {
namespace {
using Mode = TweenSystem::AppendMode;
}

SequenceHandle SequenceHandle::Append(TweenHandle tween) const {
    if (TweenSystem* system = TweenSystem::Existing()) system->Append(*this, tween, 0, Mode::Append);
    return *this;
}

SequenceHandle SequenceHandle::Join(TweenHandle tween) const {
    if (TweenSystem* system = TweenSystem::Existing()) system->Append(*this, tween, 0, Mode::Join);
    return *this;
}

SequenceHandle SequenceHandle::Insert(float atTime, TweenHandle tween) const {
    if (TweenSystem* system = TweenSystem::Existing()) system->Append(*this, tween, atTime, Mode::Insert);
    return *this;
}

SequenceHandle SequenceHandle::AppendCallback(const Callback& callback) const {
    // The last argument picks the place: true asks for the end of the timeline, false for the
    // given time, so 0 is just filler here.
    if (TweenSystem* system = TweenSystem::Existing()) system->AddCallback(*this, callback, 0, true);
    return *this;
}

SequenceHandle SequenceHandle::InsertCallback(float atTime, const Callback& callback) const {
    if (TweenSystem* system = TweenSystem::Existing()) system->AddCallback(*this, callback, atTime, false);
    return *this;
}

SequenceHandle SequenceHandle::AppendInterval(float seconds) const {
    // false adds the gap at the end, true at the front.
    if (TweenSystem* system = TweenSystem::Existing()) system->AddInterval(*this, seconds, false);
    return *this;
}

SequenceHandle SequenceHandle::PrependInterval(float seconds) const {
    if (TweenSystem* system = TweenSystem::Existing()) system->AddInterval(*this, seconds, true);
    return *this;
}

} // namespace platform
