#include "game/services/TimerManager.h"

#include "platform/core/Instance.h"
#include "platform/core/Time.h"

using platform::Callback;

template <class Duration> bool TimerManager::Holder<Duration>::Advance(Duration delta, bool fireAtZero) {
    if (mInfo) {
        duration -= delta;
        if (duration < 0 || (fireAtZero && duration == 0)) {
            // Run a copy: the callback may stop this very holder, which clears mInfo under it.
            Callback call = mInfo;
            call();
            if (repeat) {
                duration = startDuration;
                return false;
            }
            Disable();
            return true;
        }
    }
    return disabled;
}

template <class Duration> void TimerManager::Holder<Duration>::Disable() {
    mInfo = Callback();
    disabled = true;
}

template <class Duration> bool TimerManager::Holder<Duration>::Matches(const Callback& checkAction) const {
    return mInfo && mInfo.SameFunction(checkAction);
}

template class TimerManager::Holder<float>;
template class TimerManager::Holder<int32_t>;

namespace {

// Finished holders are kept for reuse, so scheduling in play allocates nothing once warmed up.
template <class Holder, class Duration>
void Append(std::vector<std::unique_ptr<Holder>>& list, std::vector<std::unique_ptr<Holder>>& spare,
            const Callback& action, Duration duration, bool isRepeat) {
    if (spare.empty()) {
        list.push_back(std::make_unique<Holder>(action, duration, isRepeat));
        return;
    }
    std::unique_ptr<Holder> holder = std::move(spare.back());
    spare.pop_back();
    *holder = Holder(action, duration, isRepeat);
    list.push_back(std::move(holder));
}

template <class Holder>
bool StopFirst(std::vector<std::unique_ptr<Holder>>& list, const Callback& checkAction) {
    for (auto& holder : list) {
        if (holder->Matches(checkAction)) {
            holder->Disable();
            return true;
        }
    }
    return false;
}

template <class Holder>
void StopEvery(std::vector<std::unique_ptr<Holder>>& list, const Callback& checkAction) {
    for (auto& holder : list)
        if (holder->Matches(checkAction)) holder->Disable();
}

// Ticks a snapshot of the list, then drops the holders that asked for it. Each noted index is its
// snapshot position minus the removals noted before it; holders appended meanwhile sit behind the
// snapshot, so the indices stay exact.
template <class Holder, class Delta>
void TickList(std::vector<std::unique_ptr<Holder>>& list, std::vector<Holder*>& snapshot,
              std::vector<size_t>& removeQueue, std::vector<std::unique_ptr<Holder>>& spare, Delta delta) {
    snapshot.clear();
    for (auto& holder : list)
        snapshot.push_back(holder.get());
    removeQueue.clear();
    for (size_t i = 0; i < snapshot.size(); ++i)
        if (snapshot[i]->TickTock(delta)) removeQueue.push_back(i - removeQueue.size());
    for (size_t index : removeQueue) {
        spare.push_back(std::move(list[index]));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

} // namespace

void TimerManager::OnCreate() {
    platform::RegisterInstance(instance, *this);
}

void TimerManager::OnStart() {
    StartRoutine(CustomUpdate());
}

platform::Routine TimerManager::CustomUpdate() {
    while (true) {
        co_await endOfFrame;
        Tick();
    }
}

void TimerManager::Tick() {
    TickList(timers, timerSnapshot, removeQueue, spareTimers, platform::Time::FixedDeltaTime());
    // Taken only now, so a frame counter that a timer scheduled in this tick is ticked in it too.
    TickList(framers, framerSnapshot, removeQueue, spareFramers, int32_t{1});
}

void TimerManager::SetTimer(float duration, const Callback& OnDone, bool isRepeat) {
    Append(timers, spareTimers, OnDone, duration, isRepeat);
}

void TimerManager::SetFrame(int frameCount, const Callback& OnDone, bool isRepeat) {
    Append(framers, spareFramers, OnDone, static_cast<int32_t>(frameCount), isRepeat);
}

void TimerManager::Stop(const Callback& checkAction) {
    StopFirst(timers, checkAction);
    StopFirst(framers, checkAction);
}

void TimerManager::StopTimer(const Callback& checkAction) {
    StopFirst(timers, checkAction);
}

void TimerManager::StopFramer(const Callback& checkAction) {
    StopFirst(framers, checkAction);
}

void TimerManager::StopAll(const Callback& checkAction) {
    StopEvery(timers, checkAction);
    StopEvery(framers, checkAction);
}

void TimerManager::StopAllTimer(const Callback& checkAction) {
    StopEvery(timers, checkAction);
}

void TimerManager::StopAllFramer(const Callback& checkAction) {
    StopEvery(framers, checkAction);
}

void TimerManager::StopAll() {
    for (auto& holder : timers)
        holder->Disable();
    for (auto& holder : framers)
        holder->Disable();
}
