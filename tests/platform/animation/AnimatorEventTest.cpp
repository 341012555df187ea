// Clip events through frames: once per pass of their time, across long frames and loops, to the
// callbacks behaviours registered by name, skipping targets that are gone.
#include "tests/platform/animation/AnimatorFixture.h"

#include "platform/core/Behaviour.h"

#include <vector>

namespace animtest {
namespace {

using platform::AnimationClip;
using platform::Callback;
using platform::LogLevel;

// Counts the chop swings it hears, with the animator's time at each.
class Chopper : public platform::Behaviour {
public:
    std::vector<float> heardAt;
    bool destroyHeroOnHit = false;

    // The time is recorded first because destroying the scene object takes this component with it,
    // so no member may be touched after that call.
    void InvokeBuildingEvent() {
        heardAt.push_back(animator->NormalizedTime());
        if (destroyHeroOnHit) platform::DestroyImmediate(&GetSceneObject());
    }
    platform::Animator* animator = nullptr;

protected:
    // The name must match the string given to the clip's Event, since that string is the one link
    // between them. The animator is fetched first, both to register here and for the callback to
    // read later.
    void OnCreate() override {
        animator = GetComponent<platform::Animator>();
        animator->RegisterEvent("InvokeBuildingEvent", Callback::Of<&Chopper::InvokeBuildingEvent>(this));
    }
};

class AnimatorEvents : public AnimatorFixture {
protected:
    // Builds a one-state graph and starts it before attaching the Chopper, so its registration
    // reaches an animator that already has a controller. The hero owns the returned component.
    // `eventTime` is a fraction of the clip, like key times.
    Chopper* AddChopper(float eventTime, float seconds = 1, bool loop = true) {
        auto clip = Hold("chop", 1, seconds);
        clip->Event(eventTime, "InvokeBuildingEvent");
        graph->AddState("Chop", clip, 1, loop);
        Start();
        return hero->AddComponent<Chopper>();
    }
};

TEST_F(AnimatorEvents, ALoopingClipFiresOncePerLoopAtItsTime) {
    Chopper* chopper = AddChopper(0.5f);
    // The event time is passed at 0.5, 1.5 and 2.5; the run stops at 3.33, short of 3.5.
    Frames(200); // 3.33 loops
    ASSERT_EQ(chopper->heardAt.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(chopper->heardAt[i], i + 0.5f);
        // The time heard may lie past the event by up to one frame, since the animator moves in
        // whole frames. The extra 1e-4 absorbs rounding in the summed frame times.
        EXPECT_LT(chopper->heardAt[i], i + 0.5f + 1 / 60.f + 1e-4f) << "fired in the frame that passed it";
    }
}

TEST_F(AnimatorEvents, AFrameThatJumpsPastTheTimeStillFiresOncePerPass) {
    struct Case {
        float dt;
        size_t expected; // after one frame from the start, event at 0.5 of a 1 s loop
    };
    // Landing exactly on the time counts as passing it, so 0.5 gives 1 and 1.5 gives 2, while 1.49
    // stops short of the second pass. A frame of 3.6 s passes 0.5, 1.5, 2.5 and 3.5 and fires four
    // times.
    const Case cases[] = {{0.4f, 0}, {0.5f, 1}, {0.9f, 1}, {1.49f, 1}, {1.5f, 2}, {3.6f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        // Every case gets a new controller, so its "Chop" state is not added to a graph that
        // already has one.
        graph = std::make_shared<platform::AnimatorController>("Hero");
        Chopper* chopper = AddChopper(0.5f);
        Frames(1, c.dt);
        EXPECT_EQ(chopper->heardAt.size(), c.expected);
        // Removes this case's receiver so that the next case starts with a single Chopper on the
        // hero.
        platform::DestroyImmediate(chopper);
    }
}

TEST_F(AnimatorEvents, EventsAtTheEndsOfAClipFireOncePerPass) {
    auto clip = Hold("swing", 1, 0.25f);
    clip->Event(0, "Start").Event(1, "End");
    graph->AddState("Swing", clip, 1, false);
    int starts = 0, ends = 0;
    // The counters are captured by reference, so they have to outlive the frames run below.
    animator->RegisterEvent("Start", Callback([&starts] { ++starts; }));
    animator->RegisterEvent("End", Callback([&ends] { ++ends; }));
    Start();
    Frames(1);
    EXPECT_EQ(starts, 1) << "time 0 fires on the first frame of the state";
    Frames(60); // the clip ends after 15 frames and holds its last pose
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    animator->Play("Swing");
    // 20 frames cover the 15-frame clip once, so both ends fire once more.
    Frames(20);
    EXPECT_EQ(starts, 2) << "entering again is a new pass";
    EXPECT_EQ(ends, 2);
}

TEST_F(AnimatorEvents, AnEventAtTheExitTimeFiresBeforeTheStateIsLeft) {
    graph->AddTrigger("Chop");
    graph->AddState("Idle", Hold("idle", 1));
    auto chop = Hold("chop", 2, 0.5f);
    // The event shares its time with the exit transition below. If the state were left before its
    // events were handled, no swing would be heard.
    chop->Event(1, "InvokeBuildingEvent");
    graph->AddState("Chop", chop, 1, false);
    graph->AddTransition("Idle", "Chop").WhenTrigger("Chop");
    graph->AddTransition("Chop", "Idle").ExitTime(1);
    Start();
    Chopper* chopper = hero->AddComponent<Chopper>();
    for (int swing = 0; swing < 3; ++swing) {
        animator->SetTrigger("Chop");
        // Chop lasts 30 frames, so 40 leave time to be back in Idle, where the next trigger can be
        // taken.
        Frames(40);
    }
    EXPECT_EQ(chopper->heardAt.size(), 3u);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorEvents, ABlendFiresTheEventsOfItsHeaviestClipOnly) {
    graph->AddFloat("MoveX");
    auto left = Hold("left", 1), right = Hold("right", 1);
    left->Event(0.5f, "Step");
    right->Event(0.5f, "Step");
    graph->AddBlend1D("Walk", "MoveX", {{left, {0, 0}}, {right, {1, 0}}});
    int steps = 0;
    animator->RegisterEvent("Step", Callback([&steps] { ++steps; }));
    Start();
    // Gives left a weight of 0.6 and right 0.4. Both clips pass their event in the same loop, so
    // firing for every weighted clip would count 2 steps.
    animator->SetFloat("MoveX", 0.4f);
    Frames(60);
    EXPECT_EQ(steps, 1);
}

TEST_F(AnimatorEvents, ACallbackWhoseTargetIsGoneIsSkippedQuietly) {
    Chopper* chopper = AddChopper(0.5f);
    // A second receiver on another object, registered on the hero's animator, then destroyed.
    struct Listener : platform::Behaviour {
        int heard = 0;
        void Hear() { ++heard; }
    };
    // Lives on an object of its own, so destroying it leaves the hero, its animator and the
    // Chopper running.
    Listener* listener = platform::SceneObject::Create("Listener")->AddComponent<Listener>();
    animator->RegisterEvent("InvokeBuildingEvent", Callback::Of<&Listener::Hear>(listener));
    Frames(60);
    EXPECT_EQ(listener->heard, 1);
    platform::Destroy(&listener->GetSceneObject());
    // Started after the destruction, so the counts below cover just the loop that meets the dead
    // target. The listener pointer is not read from here on.
    platform::LogCapture log;
    Frames(60);
    EXPECT_EQ(chopper->heardAt.size(), 2u) << "the living receiver still hears every swing";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AnimatorEvents, ACallbackMayDestroyTheAnimatorsObject) {
    auto clip = Hold("chop", 1);
    // Two events at the same time: the first callback destroys the animator while the second is
    // still due, so dispatch has to notice that and stop.
    clip->Event(0.5f, "InvokeBuildingEvent").Event(0.5f, "InvokeBuildingEvent");
    graph->AddState("Chop", clip);
    Start();
    Chopper* chopper = hero->AddComponent<Chopper>();
    chopper->destroyHeroOnHit = true;
    // Taken while the hero exists. After the callback the fixture's pointers into the rig are
    // dangling, and the id is what can still be looked up.
    const platform::ObjectId heroId = hero->Id();
    Frames(60, FRAME);
    EXPECT_EQ(platform::Object::Find(heroId), nullptr);
    Frames(5); // and the frames after do not touch it
}

TEST_F(AnimatorEvents, UnregisteredCallbacksStopAndUnheardEventsAreReportedOnce) {
    Chopper* chopper = AddChopper(0.5f);
    Frames(60);
    ASSERT_EQ(chopper->heardAt.size(), 1u);
    // A Callback built anew from the same method and target equals the registered one, so callers
    // need not keep the original to unregister it.
    animator->UnregisterEvent("InvokeBuildingEvent", Callback::Of<&Chopper::InvokeBuildingEvent>(chopper));
    platform::LogCapture log;
    // Three loops pass the event three times, yet one warning is expected.
    Frames(180);
    EXPECT_EQ(chopper->heardAt.size(), 1u);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "clip 'chop' calls 'InvokeBuildingEvent', which nothing registered"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AnimatorEvents, RegisteringTwiceStillCallsOnce) {
    Chopper* chopper = AddChopper(0.5f);
    // Repeats the registration made in OnCreate. Stored as a second entry, it would give 2 calls
    // in this single loop.
    animator->RegisterEvent("InvokeBuildingEvent", Callback::Of<&Chopper::InvokeBuildingEvent>(chopper));
    Frames(60);
    EXPECT_EQ(chopper->heardAt.size(), 1u);
}

} // namespace
} // namespace animtest
