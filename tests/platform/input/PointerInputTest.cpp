/*
 * Feeds touch events to PointerInput and checks the state a consumer sees. Events are queued by
 * Push and its shorthands; Drain hands them over in order and only then brings State up to date.
 * The tests cover event sequences, the moment of the update, buffer reuse, rejected input and the
 * limit on simultaneous pointers. Nothing queued shows in State before a Drain.
 */
#include "platform/device/PointerInput.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace platform;

namespace {

PointerEvent Down(int id, float x, float y) {
    return {PointerEvent::Down, id, {x, y}};
}
PointerEvent Move(int id, float x, float y) {
    return {PointerEvent::Move, id, {x, y}};
}
PointerEvent Up(int id, float x, float y) {
    return {PointerEvent::Up, id, {x, y}};
}

// What State should report for one pointer after the whole sequence has been drained.
struct Expected {
    int pointerId;
    bool pressed;
    Vector2 position;
};

struct StateCase {
    const char* name;
    std::vector<PointerEvent> events;
    int pressedCount;
    // Only these ids are queried. Others show up through pressedCount alone, such as pointer 3 in
    // the case of the double release.
    std::vector<Expected> pointers;
};

} // namespace

// Each case runs on a fresh PointerInput and is drained once, so the result depends on the whole
// sequence. A released pointer keeps its last position, and a move without a press records one
// too. A release of an unknown id creates no entry, so its position reads as zero.
TEST(PointerInput, EventSequencesGiveTheExpectedState) {
    const std::vector<StateCase> cases = {
        {"nothing happened", {}, 0, {{0, false, {0, 0}}}},
        {"tap", {Down(0, 10, 20), Up(0, 10, 20)}, 0, {{0, false, {10, 20}}}},
        {"drag holds and follows", {Down(0, 0, 0), Move(0, 5, 6), Move(0, 7, 8)}, 1, {{0, true, {7, 8}}}},
        {"release where it was dragged to",
         {Down(0, 0, 0), Move(0, 5, 6), Up(0, 9, 9)},
         0,
         {{0, false, {9, 9}}}},
        {"two fingers, first lifted",
         {Down(1, 1, 1), Down(2, 2, 2), Move(2, 3, 3), Up(1, 4, 4)},
         1,
         {{1, false, {4, 4}}, {2, true, {3, 3}}}},
        {"hover moves without pressing", {Move(0, 30, 40)}, 0, {{0, false, {30, 40}}}},
        {"up without down presses nothing", {Up(7, 1, 2)}, 0, {{7, false, {0, 0}}}},
        {"down twice counts once", {Down(3, 1, 1), Down(3, 2, 2)}, 1, {{3, true, {2, 2}}}},
        {"up twice releases once",
         {Down(3, 1, 1), Down(4, 1, 1), Up(3, 1, 1), Up(3, 1, 1)},
         1,
         {{4, true, {1, 1}}}},
        {"large and negative ids",
         {Down(-1, 1, 1), Down(1 << 30, 2, 2)},
         2,
         {{-1, true, {1, 1}}, {1 << 30, true, {2, 2}}}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerInput input;
        for (const PointerEvent& e : c.events)
            input.Push(e);
        std::vector<PointerEvent> drained;
        input.Drain(drained);
        const PointerState& state = input.State();
        EXPECT_EQ(state.PressedCount(), c.pressedCount);
        EXPECT_EQ(state.AnyPressed(), c.pressedCount > 0);
        for (const Expected& p : c.pointers) {
            SCOPED_TRACE(p.pointerId);
            EXPECT_EQ(state.IsPressed(p.pointerId), p.pressed);
            EXPECT_EQ(state.Position(p.pointerId), p.position);
        }
        if (!c.events.empty()) {
            // Follows the last event even when it changed no pointer: the release without a press
            // still leaves (1, 2) here.
            EXPECT_EQ(state.LastPosition(), c.events.back().position);
        }
    }
}

TEST(PointerInput, DrainHandsOverEventsInOrderAndOnlyThenUpdatesState) {
    PointerInput input;
    input.PushDown(0, {1, 2});
    input.PushMove(0, {3, 4});
    EXPECT_EQ(input.QueuedCount(), 2u);
    EXPECT_FALSE(input.State().AnyPressed()); // the consumer has not seen it yet

    std::vector<PointerEvent> out{Up(9, 9, 9)}; // stale contents are replaced
    input.Drain(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, PointerEvent::Down);
    EXPECT_EQ(out[1].kind, PointerEvent::Move);
    EXPECT_EQ(out[1].position, Vector2(3, 4));
    EXPECT_TRUE(input.Empty());
    EXPECT_TRUE(input.State().IsPressed(0));

    input.Drain(out);
    EXPECT_TRUE(out.empty());
    // State carries over between drains; an empty one must not look like a release.
    EXPECT_TRUE(input.State().IsPressed(0)); // nothing new: still held

    input.PushUp(0, {3, 4});
    input.Clear(); // dropped unseen
    input.Drain(out);
    // Clear empties the queue but leaves State alone. The dropped release was never applied, so
    // the pointer still counts as held.
    EXPECT_TRUE(input.State().IsPressed(0));
}

// Drain swaps the caller's vector with the internal queue instead of copying. The caller has to
// pass the same vector each time, or the grown buffer is lost.
TEST(PointerInput, SteadyDrainingReusesBuffers) {
    PointerInput input;
    std::vector<PointerEvent> out;
    // The first two rounds let both buffers grow to eight events; the addresses noted after that
    // are the ones that must keep coming back.
    for (int i = 0; i < 8; ++i)
        input.PushMove(0, {1, 1});
    input.Drain(out);
    for (int i = 0; i < 8; ++i)
        input.PushMove(0, {1, 1});
    input.Drain(out);
    const PointerEvent* a = out.data();
    for (int i = 0; i < 8; ++i)
        input.PushMove(0, {1, 1});
    input.Drain(out);
    const PointerEvent* b = out.data();
    // Two buffers trade places; neither is reallocated.
    for (int frame = 0; frame < 10; ++frame) {
        for (int i = 0; i < 8; ++i)
            input.PushMove(0, {1, 1});
        input.Drain(out);
        EXPECT_TRUE(out.data() == a || out.data() == b);
    }
}

TEST(PointerInput, NonFinitePositionsAreRejected) {
    LogCapture log;
    Log::SetEcho(false);
    PointerInput input;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    input.PushDown(0, {nan, 1});
    input.PushDown(1, {1, inf});
    // A finite position, so this event can only be refused for its kind.
    input.Push({static_cast<PointerEvent::Kind>(42), 2, {1, 1}});
    EXPECT_TRUE(input.Empty());
    // One warning for each refused event, and none of them reaches the queue.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a number"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown kind"));
    Log::SetEcho(true);
}

TEST(PointerInput, ManyFingersOverTimeNeverRunOutOfSlots) {
    LogCapture log;
    Log::SetEcho(false);
    PointerInput input;
    std::vector<PointerEvent> out;
    // Every touch brings a fresh id; released ones must make room.
    for (int id = 100; id < 300; ++id) {
        input.PushDown(id, {1, 1});
        input.PushUp(id, {1, 1});
    }
    const int full = static_cast<int>(PointerState::MAX_POINTERS);
    // One finger more than there are slots, with ids 0 to MAX_POINTERS. The last one is refused
    // and the earlier ones keep their slots.
    for (int id = 0; id < full + 1; ++id)
        input.PushDown(id, {static_cast<float>(id), 0});
    input.Drain(out);
    // A reference, not a copy, so the checks after the second Drain see the new state.
    const PointerState& state = input.State();
    EXPECT_EQ(state.PressedCount(), full);
    EXPECT_TRUE(state.IsPressed(0));
    EXPECT_TRUE(state.IsPressed(full - 1));
    EXPECT_FALSE(state.IsPressed(full)); // one too many
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already down"));

    // Lifting one frees a slot for the next finger.
    input.PushUp(3, {0, 0});
    input.PushDown(500, {5, 5});
    input.Drain(out);
    EXPECT_TRUE(state.IsPressed(500));
    EXPECT_EQ(state.PressedCount(), full);
    Log::SetEcho(true);
}
