// The state graph played through frames: conditions, trigger consumption, exit time, any-state
// transitions, blending time, and the state name and normalised time a snapshot reads.
#include "tests/platform/animation/AnimatorFixture.h"

#include <functional>

namespace animtest {
namespace {

using platform::Animator;

class AnimatorGraph : public AnimatorFixture {
protected:
    // Builds the graph but does not start it, so a test can add states and transitions before
    // calling Start. The states hold the body at different heights (Idle 1, Run 2, Chop 3, Dead
    // 0), which lets the body's y tell which one poses it. Idle is added first and is the state
    // the tests begin in. None of these transitions has a Blend, so they switch within one frame.
    void SetUp() override {
        graph->AddBool("Running");
        graph->AddFloat("Speed");
        graph->AddTrigger("Chop");
        graph->AddTrigger("Die");
        graph->AddState("Idle", Hold("idle", 1));
        graph->AddState("Run", Hold("run", 2));
        graph->AddState("Chop", Hold("chop", 3, 0.5f), 1, false);
        graph->AddState("Dead", Hold("dead", 0), 1, false);
        graph->AddTransition("Idle", "Run").WhenBool("Running", true);
        graph->AddTransition("Run", "Idle").WhenBool("Running", false);
        graph->AddTransition("Idle", "Chop").WhenTrigger("Chop");
        // No condition besides the exit time: a chop goes back to Idle by itself once its 0.5 s
        // clip has played through.
        graph->AddTransition("Chop", "Idle").ExitTime(1);
        graph->AddAnyStateTransition("Dead").WhenTrigger("Die");
    }
};

TEST_F(AnimatorGraph, StartsInTheDefaultStateAndCountsNormalisedTimeAcrossLoops) {
    Start();
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    Frames(89); // 1.5 s of a 1 s looping clip
    // The time keeps its whole loops, 1.5 rather than 0.5, so a reader gets both the loop count
    // and the place within the loop.
    EXPECT_NEAR(animator->NormalizedTime(), 1.5f, 1e-3f);
    EXPECT_TRUE(Near(body->LocalPosition(), {0, 1, 0}));
}

TEST_F(AnimatorGraph, ConditionsOnParametersPickTheTransition) {
    struct Case {
        const char* what;
        std::function<void(Animator&)> set;
        const char* state;
    };
    const Case cases[] = {
        {"nothing set stays", [](Animator&) {}, "Idle"},
        {"bool true runs", [](Animator& a) { a.SetBool("Running", true); }, "Run"},
        {"trigger chops", [](Animator& a) { a.SetTrigger("Chop"); }, "Chop"},
        {"any state dies", [](Animator& a) { a.SetTrigger("Die"); }, "Dead"},
        {"any state wins over the state's own",
         [](Animator& a) {
             a.SetBool("Running", true);
             a.SetTrigger("Die");
         },
         "Dead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the controller again puts the animator back in Idle with its parameters cleared.
        // The rows depend on it: Dead has no way out, and a Running left true from an earlier row
        // would compete with the later triggers.
        Start();
        Frames(1);
        c.set(*animator);
        // One frame both sees the new parameter and changes the state.
        Frames(1);
        EXPECT_EQ(animator->CurrentStateName(), c.state);
    }
}

TEST_F(AnimatorGraph, FloatConditionsCompareStrictly) {
    graph->AddState("Sprint", Hold("sprint", 4));
    graph->AddState("Crawl", Hold("crawl", 0.5f));
    // Run is left upwards above 5 and downwards below 1, so a Speed of 3 meets neither condition
    // and keeps the state.
    graph->AddTransition("Run", "Sprint").WhenGreater("Speed", 5);
    graph->AddTransition("Run", "Crawl").WhenLess("Speed", 1);
    Start();
    animator->SetBool("Running", true);
    animator->SetFloat("Speed", 3);
    Frames(3);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    animator->SetFloat("Speed", 5); // not above 5
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    animator->SetFloat("Speed", 5.01f);
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Sprint");
    EXPECT_FLOAT_EQ(body->LocalPosition().y, 4) << "the new state poses in the frame it is entered";

    Start();
    animator->SetBool("Running", true);
    animator->SetFloat("Speed", 0.5f);
    // One transition is taken per frame: the first goes from Idle to Run, the second from Run to
    // Crawl, since 0.5 is below 1.
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Crawl");
}

TEST_F(AnimatorGraph, ATriggerWaitsUntilATransitionTakesItAndIsThenSpent) {
    Start();
    animator->SetBool("Running", true);
    Frames(2);
    ASSERT_EQ(animator->CurrentStateName(), "Run");
    animator->SetTrigger("Chop"); // Run has no transition on Chop
    Frames(10);
    EXPECT_TRUE(animator->IsTriggerSet("Chop"));
    animator->SetBool("Running", false);
    // Chop is waiting already, but a single frame does not chain two transitions, so Idle is
    // visible for one frame before the chop begins.
    Frames(1); // Run -> Idle
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    Frames(1); // Idle -> Chop takes the waiting trigger
    EXPECT_EQ(animator->CurrentStateName(), "Chop");
    EXPECT_FALSE(animator->IsTriggerSet("Chop"));
    Frames(
        60); // Chop ends (exit time 1 of 0.5 s) and goes back to Idle, where the spent trigger does nothing
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorGraph, ExitTimeHoldsTheStateUntilItsTimeIsReached) {
    Start();
    Frames(1);
    animator->SetTrigger("Chop");
    Frames(1);
    ASSERT_EQ(animator->CurrentStateName(), "Chop");
    Frames(28); // 29 frames of a 30-frame clip
    EXPECT_EQ(animator->CurrentStateName(), "Chop");
    // The time is checked along with the name, so the state is seen to stay because its end has
    // not come and not because the transition is absent.
    EXPECT_LT(animator->NormalizedTime(), 1);
    EXPECT_FLOAT_EQ(body->LocalPosition().y, 3);
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(body->LocalPosition().y, 1);
}

TEST_F(AnimatorGraph, ExitTimeOnALoopingStateFiresInTheLoopWhereTheConditionsHold) {
    graph->AddState("Wave", Hold("wave", 5));
    // Needs both the condition and the exit time. On a looping state the 0.5 recurs in every loop,
    // at 0.5, 1.5 and so on.
    graph->AddTransition("Run", "Wave").WhenGreater("Speed", 1).ExitTime(0.5f);
    Start();
    animator->SetBool("Running", true);
    Frames(2);
    ASSERT_EQ(animator->CurrentStateName(), "Run");
    // Run is entered in the first frame, so it is now 81 frames old, at 1.35 of its 1 s clip. The
    // exit point at 0.5 is gone and the next one is 1.5.
    Frames(80); // past 0.5 of the first loop with the condition false
    animator->SetFloat("Speed", 2);
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Run") << "waits for the exit time of the next loop";
    Frames(7); // run time 89/60: 0.5 of the second loop is just ahead
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    // The first of these brings Run to 90/60 = 1.5, where the condition is already true; the
    // second is slack for rounding.
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Wave");
}

TEST_F(AnimatorGraph, AnExitTimeOfOneOnALoopingStateWaitsForTheEndOfALoop) {
    graph->AddState("Rest", Hold("rest", 0));
    // An exit time of 1 on a loop stands for each loop's end, 1, 2 and so on, not for a single
    // moment that is lost once passed.
    graph->AddTransition("Run", "Rest").WhenLess("Speed", -1).ExitTime(1);
    Start();
    animator->SetBool("Running", true);
    Frames(2);  // Run from frame 1
    Frames(90); // one and a half loops, the condition false
    animator->SetFloat("Speed", -2);
    // Run goes from 91/60 to 119/60, one frame short of the end of its second loop. The condition
    // has been true all this while, so the exit time alone holds the state.
    Frames(28);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    EXPECT_LT(animator->NormalizedTime(), 2);
    Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Rest");
}

TEST_F(AnimatorGraph, ABlendTakesItsDurationAndLeavesTheDestinationPlaying) {
    graph->AddState("Walk", Hold("walk", 3));
    graph->AddTransition("Idle", "Walk").WhenGreater("Speed", 0.1f).Blend(0.5f);
    Start();
    Frames(1);
    animator->SetFloat("Speed", 1);
    // This frame starts the blend. Until it is over, Idle remains the current state and Walk is
    // reported as the next one.
    Frames(1);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(animator->NextStateName(), "Walk");
    Frames(15); // a quarter second in
    EXPECT_NEAR(body->LocalPosition().y, 2, 0.05f) << "half way between 1 and 3";
    EXPECT_NEAR(animator->ClipWeight("walk"), 0.5f, 0.05f);
    // Now 29 frames into a blend of 30 (0.5 s), so the following single frame must finish it.
    Frames(14);
    EXPECT_TRUE(animator->IsInTransition());
    Frames(1);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-4f) << "walk played through the whole blend";
    EXPECT_FLOAT_EQ(body->LocalPosition().y, 3);
}

TEST_F(AnimatorGraph, AnAnyStateTransitionInterruptsABlend) {
    graph->AddState("Walk", Hold("walk", 3));
    graph->AddTransition("Idle", "Walk").WhenGreater("Speed", 0.1f).Blend(1);
    Start();
    Frames(1);
    animator->SetFloat("Speed", 1);
    // Far short of the 60 frames the blend takes, so the trigger below arrives in the middle of
    // it.
    Frames(10);
    ASSERT_TRUE(animator->IsInTransition());
    animator->SetTrigger("Die");
    // The any-state transition has no Blend, so this frame drops the running blend and cuts
    // straight to Dead, spending the trigger.
    Frames(1);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->CurrentStateName(), "Dead");
    EXPECT_FALSE(animator->IsTriggerSet("Die"));
    Frames(5);
    EXPECT_EQ(animator->CurrentStateName(), "Dead") << "no transition into itself without ToSelf";
}

TEST_F(AnimatorGraph, PlayJumpsAndUnknownStatesAreReported) {
    Start();
    Frames(3);
    animator->Play("Dead");
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Dead");
    // One frame of a 1 s clip: Play starts the state at 0 and does not carry over the three frames
    // spent in Idle.
    EXPECT_NEAR(animator->NormalizedTime(), 1 / 60.f, 1e-4f);
    platform::LogCapture log;
    // An unknown name is reported and otherwise ignored, so the state being played goes on.
    animator->Play("Flying");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Play: no state 'Flying'"));
    EXPECT_EQ(animator->CurrentStateName(), "Dead");
}

TEST_F(AnimatorGraph, ADisabledAnimatorStandsStill) {
    Start();
    Frames(6);
    animator->SetEnabled(false);
    const float before = animator->NormalizedTime();
    // Parameters can still be set while the animator is disabled. The value is kept, but no
    // transition looks at it until the animator runs again, and then the first frame takes it.
    animator->SetBool("Running", true);
    Frames(30);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), before);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
}

} // namespace
} // namespace animtest
