// Parameters by name: values kept per animator, misuse reported and ignored.
#include "tests/platform/animation/AnimatorFixture.h"

#include <functional>
#include <string>

namespace animtest {
namespace {

using platform::Animator;
using platform::LogLevel;

// Declares one parameter of each kind and a single state without transitions, so nothing in the
// graph can consume the trigger or react to a value. The parameters are added before Start.
class AnimatorParameters : public AnimatorFixture {
protected:
    void SetUp() override {
        graph->AddBool("Grounded", true);
        graph->AddFloat("MoveX", 0.25f);
        graph->AddTrigger("Chop");
        graph->AddState("Idle", Hold("idle", 1));
        Start();
    }
};

TEST_F(AnimatorParameters, StartFromTheGraphDefaultsAndKeepWhatIsSet) {
    EXPECT_TRUE(animator->GetBool("Grounded"));
    EXPECT_FLOAT_EQ(animator->GetFloat("MoveX"), 0.25f);
    EXPECT_FALSE(animator->IsTriggerSet("Chop"));

    // Each new value differs from its default, so a frame that put the defaults back would be
    // noticed.
    animator->SetBool("Grounded", false);
    animator->SetFloat("MoveX", -0.75f);
    animator->SetTrigger("Chop");
    Frames(3);
    EXPECT_FALSE(animator->GetBool("Grounded"));
    EXPECT_FLOAT_EQ(animator->GetFloat("MoveX"), -0.75f);
    EXPECT_TRUE(animator->IsTriggerSet("Chop")) << "no transition consumed it, so it stays set";
    animator->ResetTrigger("Chop");
    EXPECT_FALSE(animator->IsTriggerSet("Chop"));
}

TEST_F(AnimatorParameters, EachAnimatorHoldsItsOwnValuesOfASharedGraph) {
    // Both animators use the same graph object. The second still reads the default 0.25 after the
    // first was set to 3, so a set value is kept in the animator and not written to the graph.
    auto* other = platform::SceneObject::Create("Other")->AddComponent<Animator>();
    other->SetController(graph);
    animator->SetFloat("MoveX", 3);
    EXPECT_FLOAT_EQ(other->GetFloat("MoveX"), 0.25f);
}

// One wrong call: a label for the failure trace, the call itself, and a piece of the warning it
// must log. The two read cases also check the returned fallback inside the call.
struct Misuse {
    const char* what;
    std::function<void(Animator&)> call;
    const char* logged;
};

TEST_F(AnimatorParameters, UnknownNamesAndWrongKindsAreReportedAndChangeNothing) {
    const Misuse cases[] = {
        {"unknown bool", [](Animator& a) { a.SetBool("Flying", true); }, "SetBool: no parameter 'Flying'"},
        {"unknown float", [](Animator& a) { a.SetFloat("Speed", 2); }, "SetFloat: no parameter 'Speed'"},
        {"unknown trigger", [](Animator& a) { a.SetTrigger("Jump"); }, "SetTrigger: no parameter 'Jump'"},
        {"float as bool", [](Animator& a) { a.SetBool("MoveX", true); },
         "parameter 'MoveX' is a float, not a bool"},
        {"bool as float", [](Animator& a) { a.SetFloat("Grounded", 0); },
         "parameter 'Grounded' is a bool, not a float"},
        {"trigger as bool", [](Animator& a) { a.SetBool("Chop", true); },
         "parameter 'Chop' is a trigger, not a bool"},
        {"bool as trigger", [](Animator& a) { a.SetTrigger("Grounded"); },
         "parameter 'Grounded' is a bool, not a trigger"},
        {"read float as bool", [](Animator& a) { EXPECT_FALSE(a.GetBool("MoveX")); },
         "GetBool: parameter 'MoveX' is a float"},
        {"read unknown float", [](Animator& a) { EXPECT_EQ(a.GetFloat("Nope"), 0); },
         "GetFloat: no parameter 'Nope'"},
    };
    for (const Misuse& m : cases) {
        SCOPED_TRACE(m.what);
        // A new capture for each case, so a warning logged by an earlier case cannot satisfy this
        // one.
        platform::LogCapture log;
        m.call(*animator);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, m.logged));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Hero'"));
        // Every case must leave all three parameters at their defaults. This catches a write that
        // logs the warning but still goes through, such as SetBool on the float MoveX.
        EXPECT_TRUE(animator->GetBool("Grounded"));
        EXPECT_FLOAT_EQ(animator->GetFloat("MoveX"), 0.25f);
        EXPECT_FALSE(animator->IsTriggerSet("Chop"));
    }
}

// Uses the plain fixture, where no parameter has been declared. The rejected SetBool must not
// create one, so reading it back gives false and not the true just passed.
TEST_F(AnimatorFixture, WithoutAGraphEveryParameterIsUnknown) {
    platform::LogCapture log;
    animator->SetBool("Grounded", true);
    EXPECT_FALSE(animator->GetBool("Grounded"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no parameter 'Grounded'"));
    EXPECT_EQ(animator->CurrentStateName(), "");
    Frames(2); // nothing to play, nothing breaks
}

TEST_F(AnimatorFixture, GraphAuthoringMistakesAreReported) {
    platform::LogCapture log;
    graph->AddFloat("MoveX");
    // The first declaration stands: MoveX remains a float, which is why the WhenBool condition on
    // it is refused further down.
    graph->AddBool("MoveX");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "parameter 'MoveX' is declared twice"));
    graph->AddState("Idle", Hold("idle", 1));
    // A repeated state name is refused with -1 and not given an index of its own.
    EXPECT_EQ(graph->AddState("Idle", Hold("idle2", 2)), -1);
    // Run is added only afterwards. The transition is refused at once and is not kept until its
    // target exists, as the empty transition list at the end shows.
    graph->AddTransition("Idle", "Run");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "to unknown state 'Run'"));
    graph->AddState("Run", Hold("run", 2));
    // Both states exist by now, so the condition is the only thing wrong with this transition.
    graph->AddTransition("Idle", "Run").WhenBool("MoveX", true);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "needs a bool parameter 'MoveX'"));
    EXPECT_TRUE(graph->Transitions().empty()) << "a transition with a bad condition is dropped whole";
    // A blend needs its float parameter declared first. Without it no state is added and -1 comes
    // back.
    EXPECT_EQ(graph->AddBlend1D("Walk", "Nope", {{Hold("a", 1), {0, 0}}}), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "needs a float parameter 'Nope'"));
}

} // namespace
} // namespace animtest
