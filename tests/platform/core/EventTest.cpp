// Events raise a snapshot of their handlers; callbacks have a function identity and a target.
#include "CoreTestSupport.h"

#include "platform/core/Event.h"

#include <functional>

using namespace platform;
using namespace coretest;

namespace {

// Tests events and the callbacks stored in them. An event's Invoke runs the handler list as it
// stood when the call began, so handlers may add, remove or clear while it runs, and a change
// shows in the next Invoke, nested ones included. A callback pairs a function with an optional
// target object: equality needs both to match, while SameFunction ignores the target. Once a
// target is destroyed its handlers are skipped, and a later Add drops them from the list. The
// tests observe all this through small counters and strings that the handlers write to.
class Counter : public Behaviour {
public:
    int hits = 0, misses = 0;
    // Hit counts by one and Miss by two, so a call that reaches the wrong member leaves a wrong
    // total.
    void Hit() { ++hits; }
    void Miss() { misses += 2; }
};

class IAlarm {
public:
    virtual ~IAlarm() = default;
    virtual void Ring() = 0;
};

// IAlarm is the second base, so an IAlarm pointer to a Bell normally holds another address than
// its Behaviour pointer. A callback built from the interface must still follow the life of the
// component behind it.
class Bell : public Behaviour, public IAlarm {
public:
    int rings = 0;
    void Ring() override { ++rings; }
};

// Shared by the free functions and by the two lambdas further down. It is a global that outlives
// each test, so a test that checks its value has to reset it first.
int freeCalls = 0;
void FreeHandler() {
    ++freeCalls;
}
void OtherFreeHandler() {
    freeCalls += 10;
}

// What the handlers of the snapshot test share; the handlers capture only a pointer to it.
struct Bench {
    Event<> event;
    std::string calls;
    // Kept as members because Remove looks for an equal callback: the change run by A needs the
    // same callbacks that were added.
    Callback a, b, late;
    std::function<void(Bench&)> duringA;
};

// The two strings hold the letters expected from the Invoke during which the change happens and
// from the one after it.
struct SnapshotCase {
    const char* name;
    std::function<void(Bench&)> duringA; // what handler A does while the event runs
    std::string firstInvoke;
    std::string secondInvoke;
};

class EventSnapshotTest : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(EventSnapshotTest, HandlersChangingTheListSeeTheSnapshot) {
    Bench bench;
    Bench* p = &bench;
    // A writes its letter before it makes the change, so "A" is in the first result even when A
    // removes itself or clears the list.
    bench.a = Callback([p] {
        p->calls += 'A';
        if (p->duringA) p->duringA(*p);
    });
    bench.b = Callback([p] { p->calls += 'B'; });
    bench.late = Callback([p] { p->calls += 'L'; });
    bench.duringA = GetParam().duringA;
    bench.event.Add(bench.a);
    bench.event.Add(bench.b);

    bench.event.Invoke();
    EXPECT_EQ(bench.calls, GetParam().firstInvoke);
    bench.calls.clear();
    // The second Invoke must show only the outcome of the first change. With duringA still set,
    // AddsAHandler would add L once more and the list would keep changing.
    bench.duringA = nullptr;
    bench.event.Invoke();
    EXPECT_EQ(bench.calls, GetParam().secondInvoke);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EventSnapshotTest,
    ::testing::Values(SnapshotCase{"Nothing", nullptr, "AB", "AB"},
                      SnapshotCase{"AddsAHandler", [](Bench& b) { b.event.Add(b.late); }, "AB", "ABL"},
                      SnapshotCase{"RemovesItself", [](Bench& b) { b.event.Remove(b.a); }, "AB", "B"},
                      SnapshotCase{"RemovesTheNextOne", [](Bench& b) { b.event.Remove(b.b); }, "AB", "A"},
                      SnapshotCase{"RemovesItselfAndAddsItselfAgain",
                                   [](Bench& b) {
                                       // Removing and adding again moves A to the back: the list
                                       // goes from A, B to B and then to B, A. The running Invoke
                                       // still gives "AB", the next one "BA".
                                       b.event.Remove(b.a);
                                       b.event.Add(b.a);
                                   },
                                   "AB", "BA"},
                      SnapshotCase{"Clears", [](Bench& b) { b.event.Clear(); }, "AB", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Trace of Invoke(2): R2 calls Invoke(1), where R1 removes S and then calls Invoke(0). That
// innermost call starts after the removal, so it runs R0 alone. The calls at depth 1 and 2 began
// earlier and still hold S, which gives S1 and then S2 as they unwind.
TEST(EventTest, NestedInvokeRunsInnerHandlersAndResumesTheOuterOnes) {
    struct Chain {
        Event<int> event;
        std::string calls;
        Event<int>::Handler second;
    } chain;
    Chain* p = &chain;
    chain.event.Add(Event<int>::Handler([p](int depth) {
        p->calls += "R" + std::to_string(depth) + " ";
        if (depth == 1) p->event.Remove(p->second); // only from the next outermost call on
        if (depth > 0) p->event.Invoke(depth - 1);
    }));
    chain.second = Event<int>::Handler([p](int depth) { p->calls += "S" + std::to_string(depth) + " "; });
    chain.event.Add(chain.second);

    chain.event.Invoke(2);
    EXPECT_EQ(chain.calls, "R2 R1 R0 S1 S2 ");
    chain.calls.clear();
    chain.event.Invoke(0);
    EXPECT_EQ(chain.calls, "R0 ");
}

class EventTargetTest : public CoreTest {};

// Covers four ways to bind a target: a member function, a lambda tied to an object, an interface
// member, and a survivor to compare with. Two targets die with a whole object or as a single
// component.
TEST_F(EventTargetTest, HandlerWhoseTargetDiedIsSkipped) {
    auto* alive = SceneObject::Create("alive")->AddComponent<Counter>();
    auto* doomed = SceneObject::Create("doomed")->AddComponent<Counter>();
    auto* bell = SceneObject::Create("bell")->AddComponent<Bell>();
    int lambdaCalls = 0;
    int* calls = &lambdaCalls;
    // A copy held outside the event, so the state of a dead target can be asked for after the
    // event has dropped its own.
    const Callback doomedHit = Callback::Of<&Counter::Hit>(doomed);
    Event<> event;
    event.Add(doomedHit);
    // The lambda captures nothing of doomed; the target passed beside it is what ties the handler
    // to that object's life.
    event.Add(Callback(doomed, [calls] { ++*calls; }));
    event.Add(Callback::Of<&IAlarm::Ring>(static_cast<IAlarm*>(bell)));
    event.Add(Callback::Of<&Counter::Hit>(alive));
    event.Invoke();
    EXPECT_EQ(doomed->hits, 1);
    EXPECT_EQ(lambdaCalls, 1);
    EXPECT_EQ(bell->rings, 1);

    Destroy(&doomed->GetSceneObject());
    Destroy(bell);
    // Destroy takes effect at the end of a frame, so one frame has to run before the targets count
    // as dead. From here on the raw pointers doomed and bell must not be dereferenced.
    RunFrames(1);
    event.Invoke();
    EXPECT_EQ(lambdaCalls, 1);
    EXPECT_EQ(alive->hits, 2);
    EXPECT_EQ(Callback::Of<&Counter::Hit>(alive).TargetObject(), alive);
    EXPECT_FALSE(doomedHit.TargetAlive());
    EXPECT_EQ(doomedHit.TargetObject(), nullptr);

    // The next Add drops the three dead handlers; the live one and the new one stay.
    event.Add(Callback::Of<&Counter::Hit>(alive));
    EXPECT_EQ(event.Count(), 2u);
    event.Invoke();
    // The list now holds Hit on alive twice, since equal handlers are not merged: 2 hits so far
    // plus 2 make 4.
    EXPECT_EQ(alive->hits, 4);
}

// The pair is made by a function because the parameters are built before a test has an engine, and
// the Counters exist only inside the running test.
struct IdentityCase {
    const char* name;
    std::function<std::pair<Callback, Callback>(Counter* a, Counter* b)> make;
    bool sameFunction;
    bool equal;
};

// CoreTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CallbackIdentityTest : public CoreTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(CallbackIdentityTest, FunctionIdentityAndFullEquality) {
    auto* a = SceneObject::Create("a")->AddComponent<Counter>();
    auto* b = SceneObject::Create("b")->AddComponent<Counter>();
    auto [x, y] = GetParam().make(a, b);
    // Both directions are checked, as the relations have to be symmetric.
    EXPECT_EQ(x.SameFunction(y), GetParam().sameFunction);
    EXPECT_EQ(y.SameFunction(x), GetParam().sameFunction);
    EXPECT_EQ(x == y, GetParam().equal);
    EXPECT_EQ(y == x, GetParam().equal);
}

// Each lambda expression has a type of its own, while copies of one share it. The lambdas are
// named so that several callbacks can be built from the same one.
auto countLambda = [] { ++freeCalls; };
auto otherLambda = [] { freeCalls += 100; };

INSTANTIATE_TEST_SUITE_P(
    Pairs, CallbackIdentityTest,
    ::testing::Values(
        IdentityCase{"SameMemberSameTarget",
                     [](Counter* a, Counter*) {
                         return std::pair{Callback::Of<&Counter::Hit>(a), Callback::Of<&Counter::Hit>(a)};
                     },
                     true, true},
        IdentityCase{"SameMemberOtherTarget",
                     [](Counter* a, Counter* b) {
                         return std::pair{Callback::Of<&Counter::Hit>(a), Callback::Of<&Counter::Hit>(b)};
                     },
                     true, false},
        IdentityCase{"OtherMemberSameTarget",
                     [](Counter* a, Counter*) {
                         return std::pair{Callback::Of<&Counter::Hit>(a), Callback::Of<&Counter::Miss>(a)};
                     },
                     false, false},
        IdentityCase{"SameFreeFunction",
                     [](Counter*, Counter*) {
                         return std::pair{Callback::Of<&FreeHandler>(), Callback::Of<&FreeHandler>()};
                     },
                     true, true},
        IdentityCase{"OtherFreeFunction",
                     [](Counter*, Counter*) {
                         return std::pair{Callback::Of<&FreeHandler>(), Callback::Of<&OtherFreeHandler>()};
                     },
                     false, false},
        IdentityCase{"CopiesOfOneLambda",
                     [](Counter*, Counter*) {
                         Callback c(countLambda);
                         return std::pair{c, Callback(countLambda)};
                     },
                     true, true},
        IdentityCase{"TwoLambdas",
                     [](Counter*, Counter*) {
                         return std::pair{Callback(countLambda), Callback(otherLambda)};
                     },
                     false, false},
        IdentityCase{"OneLambdaOnTwoTargets",
                     [](Counter* a, Counter* b) {
                         return std::pair{Callback(a, countLambda), Callback(b, countLambda)};
                     },
                     true, false},
        IdentityCase{"OneLambdaBoundAndUnbound",
                     [](Counter* a, Counter*) {
                         // A callback without a target differs from one with a target even when
                         // the function is the same, so only SameFunction holds here.
                         return std::pair{Callback(a, countLambda), Callback(countLambda)};
                     },
                     true, false},
        IdentityCase{"EmptyCallbacks",
                     [](Counter*, Counter*) {
                         return std::pair{Callback(), Callback()};
                     },
                     true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Four handlers go in: Hit on a, Hit on b, Miss on a and Hit on a again. The first Remove leaves
// three, so Invoke gives a one hit and one Miss, worth 2, and b one hit. The second Remove takes
// the last Hit on a, after which only b's hits still grow.
TEST_F(EventTargetTest, RemoveTakesFunctionAndTargetIntoAccount) {
    auto* a = SceneObject::Create("a")->AddComponent<Counter>();
    auto* b = SceneObject::Create("b")->AddComponent<Counter>();
    Event<> event;
    event.Add(Callback::Of<&Counter::Hit>(a));
    event.Add(Callback::Of<&Counter::Hit>(b));
    event.Add(Callback::Of<&Counter::Miss>(a));
    event.Add(Callback::Of<&Counter::Hit>(a)); // twice: one Remove takes one

    event.Remove(Callback::Of<&Counter::Hit>(a));
    event.Remove(Callback::Of<&Counter::Miss>(b)); // not there: nothing happens
    event.Invoke();
    EXPECT_EQ(a->hits, 1);
    EXPECT_EQ(a->misses, 2);
    EXPECT_EQ(b->hits, 1);
    EXPECT_EQ(event.Count(), 3u);

    event.Remove(Callback::Of<&Counter::Hit>(a));
    EXPECT_FALSE(event.Contains(Callback::Of<&Counter::Hit>(a)));
    EXPECT_TRUE(event.Contains(Callback::Of<&Counter::Hit>(b)));
    event.Invoke();
    EXPECT_EQ(a->hits, 1);
    EXPECT_EQ(b->hits, 2);
}

TEST(CallbackTest, CallsWhatItWasBuiltFrom) {
    freeCalls = 0;
    // The first pair of parentheses builds the callback, the second calls it.
    Callback::Of<&FreeHandler>()();
    Callback{countLambda}();
    Callback()(); // empty: does nothing
    // One call from FreeHandler and one from countLambda; the empty callback adds nothing.
    EXPECT_EQ(freeCalls, 2);
    int sum = 0;
    int* out = &sum;
    Delegate<int, int> add([out](int x, int y) { *out += x + y; });
    add(2, 3);
    EXPECT_EQ(sum, 5);
    EXPECT_FALSE(Callback());
    EXPECT_TRUE(Callback::Of<&FreeHandler>());
}

} // namespace
