// Routines (coroutines on behaviours) and delayed calls.
#include "CoreTestSupport.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <memory>

using namespace platform;
using namespace coretest;

namespace {

// Runs the routine the test hands it. The token is held by every routine's frame, so its use count
// shows how many frames are still alive.
class Runner : public Recorder {
public:
    // Once adds two, one on each side of its wait, while Repeat adds one after each wait.
    int steps = 0;
    // Stays apart from steps so a test can see code that ran after StopRoutine had returned.
    int afterStop = 0;
    std::vector<int64_t> resumedAt; // frame counts
    std::shared_ptr<int> token = std::make_shared<int>(0);
    RoutineHandle handle;
    WaitFor startInFrame{WaitKind::NextFrame, -1}; // seconds < 0: nothing to start
    WaitFor startInLateFrame{WaitKind::NextFrame, -1};

    // The runner's own token is the one subtracted. A test that keeps a further copy raises the
    // result by one, so such tests read use_count themselves.
    int LiveFrames() const { return static_cast<int>(token.use_count()) - 1; }

    // Counts into the token too, which stays readable after the runner is gone.
    Routine Repeat(WaitFor wait, std::shared_ptr<int> ticks) {
        // The loop has no exit, so this routine ends only when it is stopped or its owner ends it.
        // Counting comes after the wait, so a routine stopped before its first resume leaves no
        // trace.
        while (true) {
            co_await wait;
            ++*ticks;
            ++steps;
            resumedAt.push_back(Time::FrameCount());
            Note("routine");
        }
    }
    // The unnamed token parameter is still copied into the coroutine frame, which is all
    // LiveFrames needs. With steps at 1 the routine has started and is waiting; at 2 it has
    // finished.
    Routine Once(WaitFor wait, std::shared_ptr<int>) {
        ++steps;
        co_await wait;
        ++steps;
        resumedAt.push_back(Time::FrameCount());
    }
    Routine StopsItselfOnTheSecondStep(std::shared_ptr<int>) {
        while (true) {
            // Waiting comes first because handle is assigned only after StartRoutine returns, and
            // StartRoutine already runs the body up to this point.
            co_await NextFrame();
            ++steps;
            if (steps == 2) {
                StopRoutine(handle);
                ++afterStop; // runs on up to the next wait
            }
        }
    }
    // Both parameters live in the coroutine frame, not in the runner, so they last until the frame
    // is freed even when the runner goes first.
    Routine RemovesItselfThenWaits(bool wholeObject, std::shared_ptr<int>) {
        // Without this wait the removal would happen inside StartRoutine, not while the scheduler
        // is resuming routines.
        co_await NextFrame();
        // Counted before the removal, since steps is a member and goes with the runner.
        ++steps;
        if (wholeObject)
            DestroyImmediate(&GetSceneObject());
        else
            DestroyImmediate(this);
        co_await NextFrame(); // `this` may be gone: touch nothing after this point
    }

protected:
    void OnFrame() override {
        Recorder::OnFrame();
        // A test arms this by assigning a wait such as NextFrame(). Repeat takes the wait by
        // value, so resetting seconds afterwards cannot disturb the running routine, and it makes
        // the start happen once.
        if (startInFrame.seconds >= 0) {
            StartRoutine(Repeat(startInFrame, token));
            startInFrame.seconds = -1;
        }
    }
    void OnLateFrame() override {
        Recorder::OnLateFrame();
        if (startInLateFrame.seconds >= 0) {
            StartRoutine(Repeat(startInLateFrame, token));
            startInLateFrame.seconds = -1;
        }
    }
};

class RoutineTest : public CoreTest {
protected:
    Runner* MakeRunner(const std::string& label = "r", Transform* parent = nullptr) {
        return MakeRecorder<Runner>(label, parent);
    }
};

// Once raises steps to 1 before its wait, so seeing 1 with no frame run proves that StartRoutine
// itself ran the first part. One frame later the body finishes, and the handle, the coroutine
// frame and the scheduler's count must all show it gone.
TEST_F(RoutineTest, RunsUpToItsFirstWaitInsideStartRoutine) {
    Runner* r = MakeRunner();
    RoutineHandle h = r->StartRoutine(r->Once(NextFrame(), r->token));
    EXPECT_EQ(r->steps, 1);
    EXPECT_TRUE(engine.GetScheduler().IsRunning(h));
    EXPECT_EQ(r->LiveFrames(), 1);
    RunFrames(1);
    EXPECT_EQ(r->steps, 2);
    EXPECT_FALSE(engine.GetScheduler().IsRunning(h));
    EXPECT_EQ(r->LiveFrames(), 0) << "a finished routine frees its frame";
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 0u);
}

// One wait with the clock settings it runs under. A scaled wait advances by deltaTime * timeScale
// each frame: 0.3 s at half speed gains 0.05 s a frame and is due in frame 6. At double speed it
// gains 0.2 s and is passed in frame 2, at 0.4 s.
struct TimedCase {
    const char* name;
    WaitFor wait;
    float timeScale;
    float deltaTime;
    int64_t resumeFrame; // -1: not within 30 frames
};

class TimedWaitTest : public RoutineTest, public ::testing::WithParamInterface<TimedCase> {};

// Once records a single resume, so comparing the whole vector also catches a second one.
TEST_P(TimedWaitTest, ResumesInTheFrameItsTimeIsReached) {
    const TimedCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    Runner* r = MakeRunner();
    r->StartRoutine(r->Once(c.wait, r->token));
    // Thirty frames are just enough for the slowest case, 0.5 s in steps of 1/60 s, which must
    // count as reached in frame 30 despite float rounding.
    RunFrames(30, c.deltaTime);
    if (c.resumeFrame < 0) {
        EXPECT_TRUE(r->resumedAt.empty());
    } else {
        EXPECT_EQ(r->resumedAt, std::vector<int64_t>{c.resumeFrame});
    }
}

// The lambda turns each name into part of the test's name, so names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Waits, TimedWaitTest,
                         ::testing::Values(TimedCase{"Scaled", Wait(0.3f), 1, 0.1f, 3},
                                           TimedCase{"ScaledAtHalfSpeed", Wait(0.3f), 0.5f, 0.1f, 6},
                                           TimedCase{"ScaledAtDoubleSpeed", Wait(0.3f), 2, 0.1f, 2},
                                           TimedCase{"ScaledWhilePaused", Wait(0.3f), 0, 0.1f, -1},
                                           TimedCase{"ScaledInSixtieths", Wait(0.5f), 1, 1.0f / 60.0f, 30},
                                           TimedCase{"ZeroSecondsIsTheNextFrame", Wait(0), 1, 0.1f, 1},
                                           TimedCase{"UnscaledAtHalfSpeed", WaitUnscaled(0.3f), 0.5f, 0.1f,
                                                     3},
                                           TimedCase{"UnscaledWhilePaused", WaitUnscaled(0.3f), 0, 0.1f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two runners start their routines from different callbacks of frame 3. Neither may resume
// later in that same frame, whichever callback the start came from.
TEST_F(RoutineTest, NextFrameResumesInTheFollowingFrameNotThisOne) {
    Runner* inFrame = MakeRunner("inFrame");
    Runner* inLate = MakeRunner("inLate");
    RunFrames(2);
    inFrame->startInFrame = NextFrame();
    inLate->startInLateFrame = NextFrame();
    RunFrames(4); // frames 3..6; both start in frame 3
    EXPECT_EQ(inFrame->resumedAt, (std::vector<int64_t>{4, 5, 6}));
    EXPECT_EQ(inLate->resumedAt, (std::vector<int64_t>{4, 5, 6}));
}

// Each physics step must be followed by its own resume, even when one frame holds several steps.
TEST_F(RoutineTest, WaitPhysicsStepResumesAfterEveryStep) {
    Runner* r = MakeRunner();
    float stepSeen = 0;
    float* seen = &stepSeen;
    // A static function keeps its arguments in the coroutine frame. Captures of a lambda coroutine
    // would stay in the lambda object, which could be gone by the time the routine resumes.
    struct Probe {
        static Routine Run(Runner* runner, float* seen) {
            while (true) {
                co_await WaitPhysicsStep();
                *seen = Time::DeltaTime();
                runner->Note("afterStep");
            }
        }
    };
    r->StartRoutine(Probe::Run(r, seen));
    RunFrames(1); // 1/60 s: no step yet
    EXPECT_EQ(Count(journal, "r.afterStep"), 0);
    journal.clear();
    // A frame of 0.1 s holds five steps of 0.02 s. Time left from the first frame would not add a
    // sixth: about 0.1167 / 0.02 is 5.83.
    engine.RunFrame(0.1f);
    Journal steps = journal;
    // Other callbacks are dropped so that the strict alternation of step and resume can be
    // compared as one list.
    std::erase_if(steps, [](const std::string& e) { return e != "r.OnPhysicsStep" && e != "r.afterStep"; });
    Journal expected;
    for (int i = 0; i < 5; ++i)
        expected.insert(expected.end(), {"r.OnPhysicsStep", "r.afterStep"});
    EXPECT_EQ(steps, expected);
    // Read inside the routine, DeltaTime must give the step's length and not the frame's 0.1 s.
    EXPECT_FLOAT_EQ(stepSeen, 0.02f);
}

// The routine asks for a destruction at the end of the frame, which must still be carried out in
// that same frame.
TEST_F(RoutineTest, WaitEndOfFrameResumesAfterLateFrameAndBeforeDestruction) {
    Runner* r = MakeRunner();
    Recorder* victim = MakeRecorder("victim");
    struct Probe {
        static Routine Run(Runner* runner, Ref<Recorder> victim) {
            co_await WaitEndOfFrame();
            runner->Note("endOfFrame");
            Destroy(&victim->GetSceneObject());
        }
    };
    r->StartRoutine(Probe::Run(r, victim));
    // Drops the entries made during creation, so the positions below belong to the one frame that
    // runs.
    journal.clear();
    RunFrames(1);
    ASSERT_GE(IndexOf(journal, "r.endOfFrame"), 0);
    // The victim was made after the runner, so its OnLateFrame is expected last, and the resume
    // must come straight after it.
    EXPECT_EQ(IndexOf(journal, "r.endOfFrame"), IndexOf(journal, "victim.OnLateFrame") + 1);
    // Exactly one entry may lie between the routine's note and the victim's OnDestroy.
    EXPECT_EQ(IndexOf(journal, "victim.OnDestroy"), IndexOf(journal, "r.endOfFrame") + 2);
    EXPECT_EQ(engine.GetScene().FindObject("victim"), nullptr);
}

// Repeat awaits the same WaitFor object every round, so the delay must be measured afresh from
// each co_await. With 0.2 s and frames of 0.1 s that gives every second frame; a due time fixed
// once would resume it in every frame after the second.
TEST_F(RoutineTest, AStoredWaitCanBeAwaitedAgain) {
    Runner* r = MakeRunner();
    r->StartRoutine(r->Repeat(Wait(0.2f), r->token));
    RunFrames(6, 0.1f);
    EXPECT_EQ(r->resumedAt, (std::vector<int64_t>{2, 4, 6}));
}

// The ways a runner can be taken out of action. Disable is the odd one: it switches off the
// behaviour but leaves its routines going.
enum class End {
    DeactivateSelf,
    DeactivateParent,
    DestroyObject,
    DestroyComponent,
    ImmediateComponent,
    Disable
};

struct EndCase {
    const char* name;
    End how;
    bool stops;
};

class RoutineEndTest : public RoutineTest, public ::testing::WithParamInterface<EndCase> {};

// Two routines with different waits run on one runner, so both a per-frame and a timed wait must
// be ended by each case that stops them.
TEST_P(RoutineEndTest, RoutinesEndWithTheirObjectAndNeverComeBack) {
    const EndCase& c = GetParam();
    SceneObject* parent = SceneObject::Create("parent");
    Runner* r = MakeRunner("r", &parent->GetTransform());
    std::shared_ptr<int> token = r->token; // outlives the runner
    r->StartRoutine(r->Repeat(NextFrame(), token));
    r->StartRoutine(r->Repeat(Wait(0.05f), token));
    RunFrames(3);
    // Three frames of 1/60 s give three ticks from the NextFrame routine and one from the 0.05 s
    // routine, which proves both were running before the end.
    ASSERT_EQ(*token, 4);
    switch (c.how) {
    case End::DeactivateSelf:
        r->GetSceneObject().SetActive(false);
        break;
    case End::DeactivateParent:
        parent->SetActive(false);
        break;
    case End::DestroyObject:
        Destroy(&r->GetSceneObject());
        break;
    case End::DestroyComponent:
        Destroy(r);
        break;
    case End::ImmediateComponent:
        DestroyImmediate(r);
        break;
    case End::Disable:
        r->SetEnabled(false);
        break;
    }
    // Destroy is carried out at the end of a frame, so the routines may still tick in this one.
    // Taking frozen before it would count those ticks as a failure.
    if (c.how == End::DestroyObject || c.how == End::DestroyComponent) RunFrames(1); // gone at its end
    int frozen = *token;
    RunFrames(10);
    // A disabled behaviour's routines must have gone on, so the checks for freed frames below do
    // not apply.
    if (!c.stops) {
        EXPECT_GT(*token, frozen);
        return;
    }
    const bool runnerAlive = c.how == End::DeactivateSelf || c.how == End::DeactivateParent;
    // The local token counts one, and a living runner holds one more. Anything above that is a
    // coroutine frame that was not freed.
    EXPECT_EQ(token.use_count(), runnerAlive ? 2 : 1) << "the routines' frames were freed";
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 0u);
    // Only these two cases may touch r and parent's child again; in the destroying cases r points
    // to a removed component. Activating both objects undoes either case, and the old routines
    // must not resume.
    if (c.how == End::DeactivateSelf || c.how == End::DeactivateParent) {
        r->GetSceneObject().SetActive(true);
        parent->SetActive(true);
        RunFrames(10);
        EXPECT_EQ(*token, frozen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RoutineEndTest,
    ::testing::Values(EndCase{"DeactivateSelf", End::DeactivateSelf, true},
                      EndCase{"DeactivateParent", End::DeactivateParent, true},
                      EndCase{"DestroyObject", End::DestroyObject, true},
                      EndCase{"DestroyComponent", End::DestroyComponent, true},
                      EndCase{"DestroyImmediateComponent", End::ImmediateComponent, true},
                      EndCase{"DisablingTheBehaviourKeepsThemRunning", End::Disable, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Stopping a routine that is executing cannot free its frame on the spot, so the code after
// StopRoutine still runs. The six frames leave time for a third step, which must not come.
TEST_F(RoutineTest, StopRoutineFromInsideTheRoutineEndsItAtItsNextWait) {
    Runner* r = MakeRunner();
    r->handle = r->StartRoutine(r->StopsItselfOnTheSecondStep(r->token));
    RunFrames(6);
    EXPECT_EQ(r->steps, 2);
    EXPECT_EQ(r->afterStop, 1);
    EXPECT_EQ(r->LiveFrames(), 0);
    EXPECT_FALSE(engine.GetScheduler().IsRunning(r->handle));
}

// Both routines get the same index, so the scheduler must tell the handles apart by more than
// that.
TEST_F(RoutineTest, AStaleHandleDoesNotStopTheRoutineThatReusedItsSlot) {
    Runner* r = MakeRunner();
    RoutineHandle old = r->StartRoutine(r->Repeat(NextFrame(), r->token));
    r->StopRoutine(old);
    RoutineHandle fresh = r->StartRoutine(r->Repeat(NextFrame(), r->token));
    ASSERT_EQ(fresh.index, old.index) << "the test needs a reused slot";
    r->StopRoutine(old);
    RunFrames(3);
    // The old routine was stopped before its first resume and added nothing, so all three steps
    // come from the new one.
    EXPECT_EQ(r->steps, 3);
    EXPECT_TRUE(engine.GetScheduler().IsRunning(fresh));
    EXPECT_FALSE(engine.GetScheduler().IsRunning(old));
}

// The second runner sits on a child of the first, which shows that stopping does not spread down
// the tree.
TEST_F(RoutineTest, StopAllRoutinesStopsOnlyThatBehavioursRoutines) {
    Runner* a = MakeRunner("a");
    Runner* b = MakeRunner("b", &a->GetTransform());
    a->StartRoutine(a->Repeat(NextFrame(), a->token));
    a->StartRoutine(a->Repeat(WaitEndOfFrame(), a->token));
    b->StartRoutine(b->Repeat(NextFrame(), b->token));
    RunFrames(1);
    a->StopAllRoutines();
    RunFrames(3);
    // Frame 1 resumes both of a's routines once, for two steps; b gets one step there and three
    // more afterwards.
    EXPECT_EQ(a->steps, 2);
    EXPECT_EQ(a->LiveFrames(), 0);
    EXPECT_EQ(b->steps, 4);
}

// Calling Once already creates a coroutine frame, but its body does not begin until StartRoutine
// runs it. The refusal must therefore free that frame, and activating the object later must not
// start the routine after all.
TEST_F(RoutineTest, StartingOnAnInactiveObjectWarnsAndDoesNothing) {
    Runner* r = MakeRunner();
    r->GetSceneObject().SetActive(false);
    LogCapture capture;
    RoutineHandle h = r->StartRoutine(r->Once(NextFrame(), r->token));
    EXPECT_FALSE(h);
    EXPECT_EQ(r->steps, 0);
    EXPECT_EQ(r->LiveFrames(), 0);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "inactive"));
    r->GetSceneObject().SetActive(true);
    RunFrames(3);
    EXPECT_EQ(r->steps, 0);
}

struct RemovalCase {
    const char* name;
    bool wholeObject;
};

class RoutineSelfRemovalTest : public RoutineTest, public ::testing::WithParamInterface<RemovalCase> {};

// The owner disappears while its routine is executing, so the frame must last until the next wait
// and be freed there. A second runner shows that the scheduler goes on resuming others: it must
// tick in all four frames.
TEST_P(RoutineSelfRemovalTest, ARoutineMayRemoveItsOwnerAtOnce) {
    Runner* r = MakeRunner();
    std::shared_ptr<int> token = r->token;
    Runner* other = MakeRunner("other");
    other->StartRoutine(other->Repeat(NextFrame(), other->token));
    r->StartRoutine(r->RemovesItselfThenWaits(GetParam().wholeObject, token));
    RunFrames(4);
    // Only the local copy is left, so both the runner and its routine's frame have let go of the
    // token.
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(Count(journal, "r.OnDestroy"), 1);
    EXPECT_EQ(other->steps, 4);
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Owners, RoutineSelfRemovalTest,
                         ::testing::Values(RemovalCase{"Component", false}, RemovalCase{"WholeObject", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Delayed calls.
class Caller : public Recorder {
public:
    // One letter for each call, in call order, so a single string shows both which calls ran and
    // in what order.
    std::string fired;
    void A() { fired += 'A'; }
    void B() { fired += 'B'; }
    void C() { fired += 'C'; }
};

// At 0.1 s a frame, a 0.3 s delay is still pending after two frames and due in the third. The ten
// further frames show that it does not repeat.
TEST_F(RoutineTest, InvokeCallsOnceAfterItsDelayInGameTime) {
    auto* c = MakeRecorder<Caller>("c");
    c->Invoke(Callback::Of<&Caller::A>(c), 0.3f);
    EXPECT_TRUE(c->IsInvoking());
    RunFrames(2, 0.1f);
    EXPECT_EQ(c->fired, "");
    RunFrames(1, 0.1f);
    EXPECT_EQ(c->fired, "A");
    EXPECT_FALSE(c->IsInvoking());
    RunFrames(10, 0.1f);
    EXPECT_EQ(c->fired, "A");

    // Several due in one frame run by due time, then by request order.
    c->fired.clear();
    c->Invoke(Callback::Of<&Caller::B>(c), 0.2f);
    c->Invoke(Callback::Of<&Caller::A>(c), 0.1f);
    c->Invoke(Callback::Of<&Caller::C>(c), 0.1f);
    c->Invoke(Callback::Of<&Caller::A>(c), 0.1f);
    engine.RunFrame(0.5f);
    // A, C and A share the due time 0.1 s and keep their request order; B was requested first but
    // is due at 0.2 s, so it comes last.
    EXPECT_EQ(c->fired, "ACAB");
}

// Both behaviours have a call due at 0.1 s, so b's must still fire after a's two are dropped.
TEST_F(RoutineTest, CancelInvokesDropsThePendingCallsOfThatBehaviourOnly) {
    auto* a = MakeRecorder<Caller>("a");
    auto* b = MakeRecorder<Caller>("b");
    a->Invoke(Callback::Of<&Caller::A>(a), 0.1f);
    a->Invoke(Callback::Of<&Caller::B>(a), 0.2f);
    b->Invoke(Callback::Of<&Caller::C>(b), 0.1f);
    a->CancelInvokes();
    EXPECT_FALSE(a->IsInvoking());
    RunFrames(5, 0.1f);
    EXPECT_EQ(a->fired, "");
    EXPECT_EQ(b->fired, "C");
}

// Unlike routines, delayed calls keep going when their object or its parent is deactivated; only
// the three destroying fates cancel them.
enum class Fate { Deactivate, DeactivateParent, Disable, DestroyObject, DestroyComponent, DestroyParent };

struct InvokeFateCase {
    const char* name;
    Fate fate;
    bool fires;
};

class InvokeFateTest : public RoutineTest, public ::testing::WithParamInterface<InvokeFateCase> {};

TEST_P(InvokeFateTest, InvokeOutlivesDeactivationButNotDestruction) {
    SceneObject* parent = SceneObject::Create("parent");
    auto* c = MakeRecorder<Caller>("c", &parent->GetTransform());
    int calls = 0;
    int* out = &calls;
    // Not bound to the caller, so only cancellation can keep it from running.
    c->Invoke(Callback([out] { ++*out; }), 0.3f);
    switch (GetParam().fate) {
    case Fate::Deactivate:
        c->GetSceneObject().SetActive(false);
        break;
    case Fate::DeactivateParent:
        parent->SetActive(false);
        break;
    case Fate::Disable:
        c->SetEnabled(false);
        break;
    case Fate::DestroyObject:
        Destroy(&c->GetSceneObject());
        break;
    case Fate::DestroyComponent:
        Destroy(c);
        break;
    case Fate::DestroyParent:
        Destroy(parent);
        break;
    }
    // One second is well past the 0.3 s delay. A requested destruction takes effect at the end of
    // the first frame, before the call is due.
    RunFrames(10, 0.1f);
    EXPECT_EQ(calls, GetParam().fires ? 1 : 0);
    // Fired and cancelled calls must both leave the scheduler, so the count is zero whichever fate
    // was chosen.
    EXPECT_EQ(engine.GetScheduler().InvokeCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fates, InvokeFateTest,
                         ::testing::Values(InvokeFateCase{"Deactivated", Fate::Deactivate, true},
                                           InvokeFateCase{"ParentDeactivated", Fate::DeactivateParent, true},
                                           InvokeFateCase{"Disabled", Fate::Disable, true},
                                           InvokeFateCase{"ObjectDestroyed", Fate::DestroyObject, false},
                                           InvokeFateCase{"ComponentDestroyed", Fate::DestroyComponent,
                                                          false},
                                           InvokeFateCase{"ParentDestroyed", Fate::DestroyParent, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Re-arms itself from inside the call, the way repeating game timers do.
class Repeater : public Behaviour {
public:
    std::vector<int64_t> firedAt;
    // Asks for the next call while the current one is still running, so the scheduler must accept
    // a new entry in the middle of firing.
    void Fire() {
        firedAt.push_back(Time::FrameCount());
        Invoke(Callback::Of<&Repeater::Fire>(this), 0.2f);
    }
};

// Each new delay counts from the call that requested it: 0.2 s at 0.1 s a frame gives frames 2, 4
// and 6. The last call has armed another, so one is still pending at the end.
TEST_F(RoutineTest, AnInvokeReArmedFromItsOwnCallRunsAgainLater) {
    auto* r = SceneObject::Create("r")->AddComponent<Repeater>();
    r->Invoke(Callback::Of<&Repeater::Fire>(r), 0.2f);
    RunFrames(6, 0.1f);
    EXPECT_EQ(r->firedAt, (std::vector<int64_t>{2, 4, 6}));
    EXPECT_TRUE(r->IsInvoking());
}

} // namespace
