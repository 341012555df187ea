#include "game/services/TimerManager.h"

#include "platform/core/Instance.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <utility>

using platform::Callback;

template <class Duration>
typename TimerManager::Holder<Duration>::Step TimerManager::Holder<Duration>::Advance(Duration delta,
                                                                                      bool fireAtZero) {
    if (mInfo) {
        duration -= delta;
        if (duration < 0 || (fireAtZero && duration == 0)) return Step::Fire;
    }
    return disabled ? Step::Drop : Step::Wait;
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

template <class Vector> void MakeRoom(Vector& vector, size_t size) {
    if (vector.capacity() < size) vector.reserve(std::max(size, vector.capacity() * 2));
}

// Reuses a spare holder when there is one. A new one makes room for itself in every vector of the
// list up front, so ticks never grow them: pending may hold every holder plus the stand-in.
template <class List, class Duration>
void Append(List& list, const Callback& action, Duration duration, bool isRepeat) {
    using Holder = typename decltype(list.pending)::value_type::element_type;
    if (list.spare.empty()) {
        if (list.made == 0) list.standIn = std::make_unique<Holder>(Callback(), Duration{}, false);
        ++list.made;
        MakeRoom(list.pending, list.made + 1);
        MakeRoom(list.spare, list.made);
        MakeRoom(list.snapshot, list.made);
        list.pending.push_back(std::make_unique<Holder>(action, duration, isRepeat));
        return;
    }
    std::unique_ptr<Holder> holder = std::move(list.spare.back());
    list.spare.pop_back();
    *holder = Holder(action, duration, isRepeat);
    list.pending.push_back(std::move(holder));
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

// Ticks a snapshot of the pending holders; what the tick finishes leaves the list at once. Only this
// loop removes, and only holders it has passed, so snapshot[i] sits at i minus the removals so far;
// holders appended meanwhile sit behind the snapshot.
template <class List, class Delta> void TickList(List& list, Delta delta) {
    using Holder = typename decltype(list.pending)::value_type::element_type;
    using Step = typename Holder::Step;
    auto& pending = list.pending;
    list.snapshot.clear();
    for (auto& holder : pending)
        list.snapshot.push_back(holder.get());
    size_t removed = 0;
    auto removeAt = [&](size_t at) {
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(at));
        ++removed;
    };
    for (size_t i = 0; i < list.snapshot.size(); ++i) {
        Holder* holder = list.snapshot[i];
        const size_t at = i - removed;
        const Step step = holder->TickTock(delta);
        if (step == Step::Wait) continue;
        if (step == Step::Drop) {
            list.spare.push_back(std::move(pending[at]));
            removeAt(at);
            continue;
        }
        // Run a copy: the callback may stop this very holder, which clears mInfo under it.
        Callback call = holder->mInfo;
        if (holder->repeat) {
            call();
            holder->duration = holder->startDuration;
            continue;
        }
        // The stand-in keeps the holder's place and state, so stops made by the callback see what they
        // saw before; the holder is spare before the callback can re-arm.
        *list.standIn = *holder;
        std::swap(pending[at], list.standIn);
        holder->Disable();
        list.spare.push_back(std::move(list.standIn));
        call();
        list.standIn = std::move(pending[at]);
        list.standIn->Disable();
        removeAt(at);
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
    TickList(timers, platform::Time::FixedDeltaTime());
    // Taken only now, so a frame counter that a timer scheduled in this tick is ticked in it too.
    TickList(framers, int32_t{1});
}

void TimerManager::SetTimer(float duration, const Callback& OnDone, bool isRepeat) {
    Append(timers, OnDone, duration, isRepeat);
}

void TimerManager::SetFrame(int frameCount, const Callback& OnDone, bool isRepeat) {
    Append(framers, OnDone, static_cast<int32_t>(frameCount), isRepeat);
}

void TimerManager::Stop(const Callback& checkAction) {
    StopFirst(timers.pending, checkAction);
    StopFirst(framers.pending, checkAction);
}

void TimerManager::StopTimer(const Callback& checkAction) {
    StopFirst(timers.pending, checkAction);
}

void TimerManager::StopFramer(const Callback& checkAction) {
    StopFirst(framers.pending, checkAction);
}

void TimerManager::StopAll(const Callback& checkAction) {
    StopEvery(timers.pending, checkAction);
    StopEvery(framers.pending, checkAction);
}

void TimerManager::StopAllTimer(const Callback& checkAction) {
    StopEvery(timers.pending, checkAction);
}

void TimerManager::StopAllFramer(const Callback& checkAction) {
    StopEvery(framers.pending, checkAction);
}

void TimerManager::StopAll() {
    for (auto& holder : timers.pending)
        holder->Disable();
    for (auto& holder : framers.pending)
        holder->Disable();
}
