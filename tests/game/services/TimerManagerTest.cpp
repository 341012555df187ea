/*
 * Checks the service that runs callbacks after a number of seconds or of physics ticks, and the
 * ways to stop them. Recorder components write each call into one journal, so a test schedules
 * callbacks, runs ticks and compares the journal with the expected order. The Timers and Framers
 * lists show which holders are still kept, including disabled ones. A tick is one physics step,
 * 0.02 s in the figures used here. Within a tick timers go before frame counters, and a stop
 * matches the function, whatever object it belongs to.
 */
#include "tests/support/GameFixture.h"

#include "game/services/TimerManager.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using platform::Callback;
using platform::SceneObject;

namespace {

// Something with callbacks: every call writes "label.function" into a shared journal.
class Recorder : public platform::Behaviour {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    std::function<void(Recorder&)> onFire; // extra work done inside Fire

    void Fire() {
        // The entry is written before the hook runs, so whatever the hook causes appears after its
        // cause in the journal.
        journal->push_back(label + ".Fire");
        if (onFire) onFire(*this);
    }
    void Other() { journal->push_back(label + ".Other"); }

    // Two recorders give callbacks with the same function but different targets. The stop tests
    // depend on this difference.
    Callback FireCall() { return Callback::Of<&Recorder::Fire>(this); }
    Callback OtherCall() { return Callback::Of<&Recorder::Other>(this); }
};

class TimerManagerTest : public testing_support::GameFixture {
protected:
    TimerManager* timers = nullptr;
    std::vector<std::string> journal;

    void SetUp() override {
        GameFixture::SetUp();
        timers = SceneObject::Create("TimerManager")->AddComponent<TimerManager>();
        RunFrames(1); // starts the service
    }

    Recorder* MakeRecorder(const std::string& label) {
        auto* recorder = SceneObject::Create(label)->AddComponent<Recorder>();
        // Every recorder points at the fixture's single vector, which keeps the order of calls
        // across objects.
        recorder->journal = &journal;
        recorder->label = label;
        return recorder;
    }

    // Steps physics directly, because the service counts physics steps and not rendered frames.
    void Ticks(int count) { RunPhysicsSteps(count); }
};

TEST_F(TimerManagerTest, RegistersTheFirstServiceOnly) {
    EXPECT_EQ(TimerManager::instance.Get(), timers);
    auto* second = SceneObject::Create("Second")->AddComponent<TimerManager>();
    ASSERT_NE(second, nullptr) << "an extra service stays, unregistered";
    EXPECT_EQ(TimerManager::instance.Get(), timers);
}

TEST_F(TimerManagerTest, ZeroSecondsFiresInTheFirstTickAndExactlyZeroLeftWaitsOneMore) {
    Recorder* a = MakeRecorder("a");
    Recorder* b = MakeRecorder("b");
    // A timer fires once its remaining time is below zero. After one 0.02 s step a has -0.02 s
    // left and fires, while b has exactly 0 and fires after the second step, at -0.02 s.
    timers->SetTimer(0, a->FireCall());
    timers->SetTimer(engine->GetClock().fixedDeltaTime, b->FireCall()); // one step leaves exactly 0
    Ticks(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Fire"}));
    Ticks(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Fire", "b.Fire"}));
    Ticks(1);
    EXPECT_TRUE(timers->Timers().empty());
}

TEST_F(TimerManagerTest, FrameCountersFireOnTheirTickCount) {
    Recorder* zero = MakeRecorder("zero");
    Recorder* one = MakeRecorder("one");
    Recorder* three = MakeRecorder("three");
    // Counts of 0 and 1 both come due in the first tick. Unlike a timer, a frame counter does not
    // wait another tick once it has reached zero.
    timers->SetFrame(0, zero->FireCall());
    timers->SetFrame(1, one->FireCall());
    timers->SetFrame(3, three->FireCall());
    Ticks(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"zero.Fire", "one.Fire"}));
    Ticks(1);
    EXPECT_EQ(journal.size(), 2u);
    Ticks(1);
    EXPECT_EQ(journal.back(), "three.Fire");
}

TEST_F(TimerManagerTest, ATickFiresTimersInSchedulingOrderThenFrameCounters) {
    Recorder* r = MakeRecorder("r");
    // This counter is scheduled first and yet fires last. Scheduling order holds only within each
    // list, and the timers are handled before the frame counters.
    timers->SetFrame(1, r->OtherCall());
    timers->SetTimer(0, r->FireCall());
    Recorder* s = MakeRecorder("s");
    timers->SetTimer(0, s->FireCall());
    Ticks(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Fire", "s.Fire", "r.Other"}));
}

TEST_F(TimerManagerTest, WhatACallbackSchedulesJoinsAtTheRightTick) {
    Recorder* timed = MakeRecorder("timed");
    Recorder* framed = MakeRecorder("framed");
    Recorder* parent = MakeRecorder("parent");
    parent->onFire = [timed, framed](Recorder&) {
        // The tick works through a copy of the timer list taken before this callback ran, so even
        // a timer of 0 seconds has to wait for the next tick.
        TimerManager::instance->SetTimer(0, timed->FireCall());
        TimerManager::instance->SetFrame(1, framed->FireCall());
    };
    timers->SetTimer(0, parent->FireCall());
    Ticks(1);
    // The frame list is copied after the timers ran, so the new frame counter already fires.
    EXPECT_EQ(journal, (std::vector<std::string>{"parent.Fire", "framed.Fire"}));
    Ticks(1);
    EXPECT_EQ(journal.back(), "timed.Fire");
}

// The stop family: which of the scheduled holders still call back.
TEST_F(TimerManagerTest, StopsSelectByFunctionAcrossTargets) {
    struct Holder {
        bool frame; // a frame counter rather than a timer
        int owner;  // 0 = x, 1 = y
        bool other; // Recorder::Other rather than Recorder::Fire
    };
    // StopAllWith stands for StopAll with a callback, which stops one function in both lists.
    // StopAll is the form without arguments, which stops everything.
    enum class Op { Stop, StopTimer, StopFramer, StopAllWith, StopAllTimer, StopAllFramer, StopAll };
    struct Case {
        const char* name;
        std::vector<Holder> holders;
        Op op;
        int stopOwner; // whose Fire names the function to stop
        // List these names alphabetically, because the journal is sorted before it is compared.
        std::vector<std::string> fired;
    };
    // Holders are scheduled in the order listed, which decides what a single stop takes. In the
    // first case x.Fire and y.Fire are waiting and StopTimer is given y's Fire. Only the function
    // is compared, so x's earlier holder goes and y.Fire still runs. In the StopAllWith case three
    // holders carry Fire, spread over both lists, and all are stopped, which leaves y.Other.
    const Case cases[] = {
        {"StopTimer takes the first of the function, whoever owns it",
         {{false, 0, false}, {false, 1, false}},
         Op::StopTimer,
         1,
         {"y.Fire"}},
        {"StopAllTimer takes both owners", {{false, 0, false}, {false, 1, false}}, Op::StopAllTimer, 0, {}},
        {"Stop takes one timer and one frame counter",
         {{false, 0, false}, {true, 1, false}},
         Op::Stop,
         0,
         {}},
        {"Stop takes only the first of two timers",
         {{false, 0, false}, {false, 1, false}},
         Op::Stop,
         0,
         {"y.Fire"}},
        {"StopFramer leaves timers", {{false, 0, false}, {true, 1, false}}, Op::StopFramer, 0, {"x.Fire"}},
        {"StopAll with a callback spares other functions",
         {{false, 0, false}, {true, 1, false}, {false, 1, true}, {true, 0, false}},
         Op::StopAllWith,
         1,
         {"y.Other"}},
        {"StopAllFramer leaves timers",
         {{true, 0, false}, {false, 1, false}, {true, 1, false}},
         Op::StopAllFramer,
         0,
         {"y.Fire"}},
        {"StopAll without arguments stops everything",
         {{false, 0, true}, {true, 1, false}},
         Op::StopAll,
         0,
         {}},
        {"a stop of an unscheduled function changes nothing",
         {{false, 0, true}, {true, 1, true}},
         Op::StopAllWith,
         0,
         {"x.Other", "y.Other"}},
    };
    // The same two recorders serve all the cases. That works because the journal is cleared for
    // each case and the checks at the end expect both lists to be empty.
    Recorder* owners[] = {MakeRecorder("x"), MakeRecorder("y")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        for (const Holder& h : c.holders) {
            Recorder* owner = owners[h.owner];
            const Callback call = h.other ? owner->OtherCall() : owner->FireCall();
            // One frame and zero seconds both come due in the first tick, so a single tick shows
            // every holder that survived the stop.
            if (h.frame)
                timers->SetFrame(1, call);
            else
                timers->SetTimer(0, call);
        }
        // This callback is built anew and is not the object that was scheduled, so a stop must
        // compare what a callback refers to and not its identity.
        const Callback check = owners[c.stopOwner]->FireCall();
        switch (c.op) {
        case Op::Stop:
            timers->Stop(check);
            break;
        case Op::StopTimer:
            timers->StopTimer(check);
            break;
        case Op::StopFramer:
            timers->StopFramer(check);
            break;
        case Op::StopAllWith:
            timers->StopAll(check);
            break;
        case Op::StopAllTimer:
            timers->StopAllTimer(check);
            break;
        case Op::StopAllFramer:
            timers->StopAllFramer(check);
            break;
        case Op::StopAll:
            timers->StopAll();
            break;
        }
        Ticks(1);
        std::vector<std::string> fired = journal;
        // The cases are about which holders fire, not in what order, so sorting removes the effect
        // of timers running before frame counters.
        std::sort(fired.begin(), fired.end());
        EXPECT_EQ(fired, c.fired);
        // Stopped holders are cleared out by the tick just like those that fired.
        EXPECT_TRUE(timers->Timers().empty());
        EXPECT_TRUE(timers->Framers().empty());
    }
}

// A holder that has fired no longer matches, so the stop reaches the next live one of that function.
TEST_F(TimerManagerTest, AStopPassesOverHoldersThatAlreadyFired) {
    Recorder* x = MakeRecorder("x");
    Recorder* y = MakeRecorder("y");
    y->onFire = [](Recorder& self) { TimerManager::instance->StopTimer(self.OtherCall()); };
    // All three are due in the same tick. x.Other runs first, then y.Fire stops the function
    // Other. The holder of x is already spent, so the stop takes y's, which never runs.
    timers->SetTimer(0, x->OtherCall());
    timers->SetTimer(0, y->FireCall());
    timers->SetTimer(0, y->OtherCall());
    Ticks(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"x.Other", "y.Fire"}));

    // 0.1 s is about five steps, so ten ticks leave room for rounding. The stop names Other and
    // must not touch this Fire timer.
    timers->SetTimer(0.1f, x->FireCall());
    timers->StopTimer(y->OtherCall()); // nothing of that function is pending any more
    Ticks(10);
    EXPECT_EQ(journal.back(), "x.Fire");
}

TEST_F(TimerManagerTest, AStoppedHolderNeverCallsBack) {
    Recorder* r = MakeRecorder("r");
    // 0.03 s leaves 0.01 s after the first step and -0.01 s after the second, so the stop arrives
    // while the holder is still waiting.
    timers->SetTimer(0.03f, r->FireCall()); // due in the second tick
    Ticks(1);
    timers->StopTimer(r->FireCall());
    ASSERT_EQ(timers->Timers().size(), 1u) << "stopping only disables";
    EXPECT_TRUE(timers->Timers()[0]->disabled);
    // The next tick takes the disabled holder off the list without calling it.
    Ticks(1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(timers->Timers().empty());
}

TEST_F(TimerManagerTest, AHolderStoppedLaterInTheSameSnapshotIsDroppedSilently) {
    Recorder* first = MakeRecorder("first");
    Recorder* second = MakeRecorder("second");
    // When first runs, second is already in the copy this tick works through. The disabled flag
    // therefore has to be read just before each call, or second would still fire.
    first->onFire = [second](Recorder&) { TimerManager::instance->StopTimer(second->OtherCall()); };
    timers->SetTimer(0, first->FireCall());
    timers->SetTimer(0, second->OtherCall());
    Ticks(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"first.Fire"}));
    EXPECT_TRUE(timers->Timers().empty());
}

// Each call reloads the whole duration and drops the overshoot, so the period never drifts.
TEST_F(TimerManagerTest, RepeatingTimerReloadsTheFullDurationUntilStopped) {
    struct Case {
        float seconds;
        int ticks;         // how long to run
        size_t calls;      // calls in that time
        // 1 s is 50 steps of 0.02 s, and float rounding decides whether the fiftieth leaves the
        // time below zero, so 50 or 51 ticks are accepted. For 0.05 s the calls come at ticks 3, 6
        // and so on up to 30, which makes ten.
        int64_t periodLow; // ticks between calls
        int64_t periodHigh;
    };
    // 0.05 s is 2.5 steps: always fires on the third, leaving 0.01 s behind that must not count.
    const Case cases[] = {{1.0f, 200, 3, 50, 51}, {0.05f, 30, 10, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Recorder* r = MakeRecorder("r");
        std::vector<int64_t> firedAt;
        auto* firedAtPtr = &firedAt;
        platform::Clock* clock = &engine->GetClock();
        r->onFire = [firedAtPtr, clock](Recorder&) { firedAtPtr->push_back(clock->physicsStepCount); };
        timers->SetTimer(c.seconds, r->FireCall(), true);
        Ticks(c.ticks);
        ASSERT_EQ(firedAt.size(), c.calls);
        for (size_t i = 1; i < firedAt.size(); ++i) {
            EXPECT_GE(firedAt[i] - firedAt[i - 1], c.periodLow);
            EXPECT_LE(firedAt[i] - firedAt[i - 1], c.periodHigh);
            // Equal gaps show that no overshoot is carried over. If the 0.01 s were taken off the
            // next 0.05 s, later periods would shrink and some calls would come after two ticks
            // instead of three.
            EXPECT_EQ(firedAt[i] - firedAt[i - 1], firedAt[1] - firedAt[0]) << "call " << i;
        }
        // The timer must be stopped before this pass of the loop ends: the recorder lives on, and
        // its hook holds a pointer to the local firedAt.
        timers->StopTimer(r->FireCall());
        Ticks(c.ticks);
        EXPECT_EQ(firedAt.size(), c.calls);
        EXPECT_TRUE(timers->Timers().empty());
    }
}

// A lambda that stops its own holder keeps its captures for the rest of the call.
TEST_F(TimerManagerTest, ACallbackThatStopsEverythingFinishesNormally) {
    auto* log = &journal;
    timers->SetTimer(0, Callback([log] {
                         TimerManager::instance->StopAll();
                         log->push_back("after the stop");
                     }));
    // This counter is due in the same tick, but the timer goes first, and its StopAll disables the
    // counter before its turn comes.
    timers->SetFrame(0, Callback([log] { log->push_back("framer"); }));
    Ticks(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"after the stop"}));
    EXPECT_TRUE(timers->Timers().empty());
    EXPECT_TRUE(timers->Framers().empty());
}

TEST_F(TimerManagerTest, StoppedFromItsOwnCallbackOneShotGoesAtOnceRepeatingOneTickLater) {
    Recorder* once = MakeRecorder("once");
    Recorder* again = MakeRecorder("again");
    auto stopSelf = [](Recorder& self) { TimerManager::instance->StopTimer(self.FireCall()); };
    once->onFire = stopSelf;
    again->onFire = stopSelf;
    timers->SetTimer(0, once->FireCall());
    Ticks(1);
    EXPECT_TRUE(timers->Timers().empty());

    timers->SetTimer(0, again->FireCall(), true);
    Ticks(1);
    // A one-shot leaves the list once its call is over. A repeating holder would normally stay, so
    // one that is disabled during its own call is only removed by the next tick.
    EXPECT_EQ(timers->Timers().size(), 1u);
    Ticks(1);
    EXPECT_TRUE(timers->Timers().empty());
    EXPECT_EQ(journal, (std::vector<std::string>{"once.Fire", "again.Fire"}));
}

// While its callback runs a one-shot is still the first pending holder of its function: a stop made
// there takes it, not the next one, and a re-arm queues behind everything already pending.
TEST_F(TimerManagerTest, InsideItsCallbackAOneShotStillStandsInItsPlace) {
    Recorder* x = MakeRecorder("x");
    Recorder* y = MakeRecorder("y");
    Recorder* z = MakeRecorder("z");
    size_t pendingSeen = 0;
    x->onFire = [&pendingSeen](Recorder& self) {
        pendingSeen = TimerManager::instance->Timers().size();
        TimerManager::instance->StopTimer(self.FireCall()); // its own holder: nothing else changes
        TimerManager::instance->SetTimer(0, self.OtherCall());
    };
    timers->SetTimer(0, x->FireCall());
    timers->SetTimer(0.1f, y->FireCall()); // the same function, later
    timers->SetTimer(0, z->OtherCall());
    // The tick goes through x.Fire, y.Fire and z.Other. The stop made by x must hit its own holder
    // and spare y's, and the new x.Other is not in this tick's copy, so z.Other comes before it.
    Ticks(1);
    // The count is taken before the re-arm: x's own holder, y's and z's.
    EXPECT_EQ(pendingSeen, 3u);
    EXPECT_EQ(journal, (std::vector<std::string>{"x.Fire", "z.Other"}));
    // x.Other fires in the first of these ticks, and y.Fire follows when its 0.1 s have run out.
    Ticks(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"x.Fire", "z.Other", "x.Other", "y.Fire"}));
    EXPECT_TRUE(timers->Timers().empty());
}

TEST_F(TimerManagerTest, CallbacksOnDeactivatedObjectsStillRunButDeadOnesDoNot) {
    Recorder* hidden = MakeRecorder("hidden");
    Recorder* gone = MakeRecorder("gone");
    timers->SetTimer(0.1f, hidden->FireCall());
    timers->SetTimer(0.1f, gone->FireCall());
    // Deactivating leaves the component alive, so its callback can still be called. Destroying
    // ends its life, and the holder must then come due without calling into it.
    hidden->GetSceneObject().SetActive(false);
    platform::Destroy(&gone->GetSceneObject());
    Ticks(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"hidden.Fire"}));
}

TEST_F(TimerManagerTest, TicksFollowPhysicsStepsNotRenderedFrames) {
    Recorder* r = MakeRecorder("r");
    timers->SetFrame(3, r->FireCall());
    const int64_t before = engine->GetClock().physicsStepCount;
    // Frames of zero length add no time, so no physics step becomes due and the counter keeps its
    // full three ticks.
    engine->RunFrame(0); // frames without a physics step
    engine->RunFrame(0);
    EXPECT_EQ(engine->GetClock().physicsStepCount, before);
    EXPECT_TRUE(journal.empty());
    engine->RunFrame(0.06f); // three steps in one frame
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Fire"}));
}

} // namespace
