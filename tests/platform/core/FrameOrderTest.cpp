// The order of one frame, and how scaled time is spent in fixed physics steps.
#include "CoreTestSupport.h"

#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"

using namespace platform;
using namespace coretest;

namespace {

// Registered for every phase; names each phase as the old per-verb journal did.
class RecordingSystem final : public EngineSystem {
public:
    // Keeps a reference, so the journal has to outlive the system.
    explicit RecordingSystem(Journal& journal) : journal(journal) {}
    void RegisterAll(Engine& engine) {
        // Casting a counter to the phase relies on the enumerators running from 0 up to COUNT
        // without gaps.
        for (int p = 0; p < static_cast<int>(FramePhase::COUNT); ++p)
            engine.RegisterPhase(*this, static_cast<FramePhase>(p));
    }
    void RunPhase(FramePhase phase, const Clock&) override {
        // Indexed by the numeric value of the phase. The names must stay in the order of the
        // enumerators, and a new phase needs an entry here, or the lookup reads past the end.
        static const char* const NAMES[] = {
            "system.PhysicsStep", "system.DeliverPointerInput", "system.MoveAgents", "system.Animate",
            "system.ApplyIK",     "system.AdvanceTweens",       "system.Render",     "system.Audio"};
        journal.push_back(NAMES[static_cast<int>(phase)]);
    }
    void BeforeSceneUnload() override { journal.push_back("system.BeforeSceneUnload"); }
    void AfterSceneLoad() override { journal.push_back("system.AfterSceneLoad"); }

private:
    Journal& journal;
};

// Starts one looping routine of every wait kind and a delayed call that re-arms itself.
class OrderProbe : public Recorder {
protected:
    void OnStart() override {
        // The override replaces the recorder's hook, so the base is called to keep "OnStart" in
        // the journal.
        Recorder::OnStart();
        StartRoutine(Loop(WaitPhysicsStep(), "routine.physics"));
        StartRoutine(Loop(NextFrame(), "routine.nextFrame"));
        // The timed waits last 0.01 s, half of the test's 0.02 s frame, so one armed in a frame is
        // due in the next.
        StartRoutine(Loop(Wait(0.01f), "routine.wait"));
        StartRoutine(Loop(WaitUnscaled(0.01f), "routine.waitUnscaled"));
        StartRoutine(Loop(WaitEndOfFrame(), "routine.endOfFrame"));
        Invoke(Callback::Of<&OrderProbe::Fire>(this), 0.01f);
    }
    void OnIK() override { Note("OnIK"); }

private:
    // Awaits the same kind of wait again after each entry, which gives one entry per frame in the
    // steady frame below. The coroutine keeps only the pointer `name`, so callers must pass a
    // string that outlives it, such as a literal.
    Routine Loop(WaitFor wait, const char* name) {
        while (true) {
            co_await wait;
            journal->push_back(name);
        }
    }
    void Fire() {
        journal->push_back("invoke");
        // One Invoke gives one call, so the function arms itself again to be due in the next
        // frame.
        Invoke(Callback::Of<&OrderProbe::Fire>(this), 0.01f);
    }
};

class FrameOrderTest : public CoreTest {};

// Runs two frames and compares the whole journal each time, so a missing, extra or misplaced entry
// fails the test. The first frame includes the scene load, the second is a plain one with a
// pending destruction.
TEST_F(FrameOrderTest, OneFrameRunsEveryPhaseInTheDocumentedOrder) {
    RecordingSystem system(journal);
    system.RegisterAll(engine);
    // Filled in by the scene builder, which runs inside the first RunFrame; it is null until then.
    Recorder* doomed = nullptr;
    engine.GetSceneLoader().Register(0, "Order", [&] {
        journal.push_back("builder");
        MakeRecorder<OrderProbe>("probe");
        doomed = MakeRecorder("doomed");
    });
    SceneManager::LoadScene(0);

    // The frame that loads the scene: one physics step of 0.02 s; the timed waits and the delayed call
    // were armed inside it and are not due yet.
    engine.RunFrame(0.02f);
    // Both objects are created and enabled before AfterSceneLoad, and both start before the first
    // physics step. The physics routine, armed in OnStart, therefore resumes in this same frame,
    // while the next-frame routine has to wait for the second one.
    EXPECT_EQ(journal, (Journal{"system.BeforeSceneUnload",
                                "builder",
                                "probe.OnCreate",
                                "probe.OnEnable",
                                "doomed.OnCreate",
                                "doomed.OnEnable",
                                "system.AfterSceneLoad",
                                "probe.OnStart",
                                "doomed.OnStart",
                                "probe.OnPhysicsStep",
                                "doomed.OnPhysicsStep",
                                "system.PhysicsStep",
                                "routine.physics",
                                "system.DeliverPointerInput",
                                "probe.OnFrame",
                                "doomed.OnFrame",
                                "system.MoveAgents",
                                "system.Animate",
                                "probe.OnIK",
                                "system.ApplyIK",
                                "system.AdvanceTweens",
                                "probe.OnLateFrame",
                                "doomed.OnLateFrame",
                                "system.Render",
                                "system.Audio",
                                "routine.endOfFrame"}));

    // A steady frame with a destruction requested before it.
    journal.clear();
    // The request alone writes nothing to the journal. The object still gets its step, frame and
    // late-frame hooks, and is disabled and destroyed last, after the end-of-frame routines.
    Destroy(&doomed->GetSceneObject());
    engine.RunFrame(0.02f);
    // Routines waiting for a frame or for time resume after every OnFrame and before MoveAgents,
    // and the delayed call comes after them. OnStart is gone, as it runs once per behaviour.
    EXPECT_EQ(journal, (Journal{"probe.OnPhysicsStep",
                                "doomed.OnPhysicsStep",
                                "system.PhysicsStep",
                                "routine.physics",
                                "system.DeliverPointerInput",
                                "probe.OnFrame",
                                "doomed.OnFrame",
                                "routine.nextFrame",
                                "routine.wait",
                                "routine.waitUnscaled",
                                "invoke",
                                "system.MoveAgents",
                                "system.Animate",
                                "probe.OnIK",
                                "system.ApplyIK",
                                "system.AdvanceTweens",
                                "probe.OnLateFrame",
                                "doomed.OnLateFrame",
                                "system.Render",
                                "system.Audio",
                                "routine.endOfFrame",
                                "doomed.OnDisable",
                                "doomed.OnDestroy"}));
    // The system is a local, while the engine belongs to the fixture and shuts down later. It has
    // to be taken out before it goes out of scope.
    engine.RemoveSystem(system);
}

// Within a phase systems run by their order, whatever was registered first; a removed one is gone.
TEST_F(FrameOrderTest, SystemsInOnePhaseRunByTheirOrderNotByRegistration) {
    class Named final : public EngineSystem {
    public:
        Named(Journal& journal, const char* name) : journal(journal), name(name) {}
        void RunPhase(FramePhase, const Clock&) override { journal.push_back(name); }
        Journal& journal;
        const char* name;
    };
    Named late(journal, "late"), early(journal, "early"), middle(journal, "middle");
    engine.RegisterPhase(late, FramePhase::Navigation, 20);
    engine.RegisterPhase(early, FramePhase::Navigation, -5);
    engine.RegisterPhase(middle, FramePhase::Navigation, 20); // equal orders: registration order
    engine.RegisterPhase(middle, FramePhase::Navigation, 20); // twice is once
    // A frame of zero length takes no physics step but still runs its phases, so each system
    // writes once.
    engine.RunFrame(0.0f);
    // Order -5 comes first although it was registered second. The two systems at 20 keep their
    // order of registration, and the repeated one appears once.
    EXPECT_EQ(journal, (Journal{"early", "late", "middle"}));
    journal.clear();
    engine.RemoveSystem(late);
    engine.RunFrame(0.0f);
    EXPECT_EQ(journal, (Journal{"early", "middle"}));
    // These are locals too, so the remaining ones leave the engine before the test returns.
    engine.RemoveSystem(early);
    engine.RemoveSystem(middle);
}

// Counts physics steps and checks the step length the behaviours see.
class StepCounter : public Behaviour {
public:
    int steps = 0;
    // Start values that the first step replaces: every real step is shorter than 1e9 and longer
    // than 0.
    float shortestStep = 1e9f, longestStep = 0;

protected:
    void OnPhysicsStep() override {
        ++steps;
        // Inside a physics step DeltaTime gives the fixed step length, not the length of the
        // frame.
        shortestStep = std::min(shortestStep, Time::DeltaTime());
        longestStep = std::max(longestStep, Time::DeltaTime());
    }
};

struct StepCase {
    const char* name;
    std::vector<float> frames; // frame times, in order
    int totalSteps;
    int mostStepsInAFrame;
};

class PhysicsStepTest : public CoreTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsStepTest, ScaledTimeIsSpentInFixedStepsWithACap) {
    const StepCase& c = GetParam();
    auto* counter = SceneObject::Create("counter")->AddComponent<StepCounter>();
    int most = 0;
    for (float dt : c.frames) {
        // The difference around RunFrame is the number of steps this one frame took.
        int before = counter->steps;
        engine.RunFrame(dt);
        most = std::max(most, counter->steps - before);
    }
    EXPECT_EQ(counter->steps, c.totalSteps);
    EXPECT_EQ(most, c.mostStepsInAFrame);
    // The counter exists before the first frame, so it sees every step the clock counts.
    EXPECT_EQ(engine.GetClock().physicsStepCount, c.totalSteps);
    // Without any step the two extremes still hold their start values, so they are compared only
    // after at least one.
    if (counter->steps > 0) {
        EXPECT_FLOAT_EQ(counter->shortestStep, 0.02f);
        EXPECT_FLOAT_EQ(counter->longestStep, 0.02f);
    }
}

// A step is 0.02 s. Sixty frames of 1/60 s make 1 s, or 50 steps, and as a frame is shorter than a
// step, some take none. A frame of 0.1 s takes 5. A frame of 1 s is cut to about 0.333 s, which
// gives 16 steps and leaves 0.0133 s. In the backlog case the next frame raises that to 0.03 s for
// one step, and the last reaches about 0.0267 s for another: 16 + 1 + 1 = 18.
INSTANTIATE_TEST_SUITE_P(
    Frames, PhysicsStepTest,
    ::testing::Values(StepCase{"SixtiethsGiveZeroOrOneStep", std::vector<float>(60, 1.0f / 60.0f), 50, 1},
                      StepCase{"FiftiethsGiveOneStepEach", std::vector<float>(10, 0.02f), 10, 1},
                      StepCase{"ATenthGivesFiveSteps", {0.1f, 0.1f, 0.1f}, 15, 5},
                      StepCase{"ASecondIsCappedAtAThird", {1.0f}, 16, 16},
                      // Time past the cap is dropped, not carried into the next frames.
                      StepCase{"NoBacklogAfterTheCap", {1.0f, 1.0f / 60.0f, 1.0f / 60.0f}, 18, 16},
                      StepCase{"ZeroFrameTimeGivesNoStep", {0.0f, 0.0f}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Records which kinds of waits have finished.
class TimeScaleProbe : public Behaviour {
public:
    bool scaledDone = false, unscaledDone = false, invoked = false;
    int nextFrames = 0, frames = 0;

protected:
    // The scaled wait, the unscaled wait and the delayed call all last 0.1 s, so only the clock
    // they follow can make them finish at different times.
    void OnStart() override {
        StartRoutine(Scaled());
        StartRoutine(Unscaled());
        StartRoutine(EveryFrame());
        Invoke(Callback::Of<&TimeScaleProbe::Fire>(this), 0.1f);
    }
    void OnFrame() override { ++frames; }

private:
    Routine Scaled() {
        co_await Wait(0.1f);
        scaledDone = true;
    }
    Routine Unscaled() {
        co_await WaitUnscaled(0.1f);
        unscaledDone = true;
    }
    Routine EveryFrame() {
        while (true) {
            co_await NextFrame();
            ++nextFrames;
        }
    }
    void Fire() { invoked = true; }
};

// At scale zero, 60 frames pass 1 s of real time and no game time. The unscaled wait of 0.1 s
// ends; the scaled wait, the delayed call and the physics steps do not move.
TEST_F(FrameOrderTest, TimeScaleZeroStopsGameTimeButNotFramesOrUnscaledWaits) {
    auto* counter = SceneObject::Create("counter")->AddComponent<StepCounter>();
    auto* probe = SceneObject::Create("probe")->AddComponent<TimeScaleProbe>();
    Time::SetTimeScale(0);
    RunFrames(60);
    EXPECT_EQ(counter->steps, 0);
    EXPECT_FALSE(probe->scaledDone);
    EXPECT_FALSE(probe->invoked);
    EXPECT_TRUE(probe->unscaledDone);
    EXPECT_EQ(probe->frames, 60);
    EXPECT_EQ(probe->nextFrames, 59); // armed in the first frame's OnStart
    EXPECT_DOUBLE_EQ(Time::Now(), 0.0);
    // The sum of 60 float frame times is not exactly 1, hence the tolerance.
    EXPECT_NEAR(Time::UnscaledNow(), 1.0, 1e-4);

    Time::SetTimeScale(1);
    RunFrames(7); // 0.1167 s
    // Seven frames carry the game clock clearly past 0.1 s, whereas six would land right on the
    // limit and depend on rounding.
    EXPECT_TRUE(probe->scaledDone);
    EXPECT_TRUE(probe->invoked);
    // 0.1167 s holds five whole steps of 0.02 s; the rest is too short for a sixth.
    EXPECT_EQ(counter->steps, 5);
}

TEST_F(FrameOrderTest, NegativeTimeScaleAndFrameTimeCountAsZero) {
    Time::SetTimeScale(-2);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // Back to normal speed, so that the zero below comes from the negative frame time and not from
    // the scale.
    Time::SetTimeScale(1);
    engine.RunFrame(-0.5f);
    EXPECT_DOUBLE_EQ(Time::Now(), 0.0);
    // The frame adds no time but is still counted.
    EXPECT_EQ(Time::FrameCount(), 1);
}

} // namespace
