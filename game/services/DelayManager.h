#pragma once
// DelayManager: a persistent service with one pending callback after some seconds (scaled time) and one
// after some frames. A new request of a kind replaces the pending one of that kind.
#include "platform/core/Behaviour.h"
#include "platform/core/Delegate.h"
#include "platform/core/Ref.h"

namespace OrvoTemplate {

class DelayManager : public platform::Behaviour {
public:
    static inline platform::Ref<DelayManager> instance;

    platform::Callback onCompleteWithDuration;   // empty when nothing is pending
    platform::Callback onCompleteWithFrameCount; // empty when nothing is pending
    float duration = 0;                          // seconds left
    int frameCount = 0;                          // frames left

    void Delay(float _duration, const platform::Callback& _onComplete);
    void DelayWithDuration(float _duration, const platform::Callback& _onComplete);
    void Delay(int _frameCount, const platform::Callback& _onComplete);
    void DelayWithFrameCount(int _frameCount, const platform::Callback& _onComplete);
    void CancelDuration();
    void CancelFrameCount();
    void CancelAll();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void OnDurationEnd();
    void OnFrameCountEnd();
};

} // namespace OrvoTemplate
