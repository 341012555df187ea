#pragma once
// Pointer input plumbing: the window and the script runner push pointer events into a PointerInput
// queue; the UI layer drains it once per frame. Draining also updates a PointerState, so whoever
// drains knows which pointers are down and where. No window or UI types here.
#include "platform/math/Vector2.h"

#include <array>
#include <cstddef>
#include <vector>

namespace platform {

struct PointerEvent {
    // A fixed type, so a stray value cast from outside can be checked rather than being undefined.
    enum Kind : int { Down, Move, Up };
    Kind kind = Down;
    int pointerId = 0; // mouse button or finger; ids need not be small or dense
    Vector2 position;  // screen pixels from the lower-left corner
};

// Which pointers are pressed and where every recently seen pointer last was.
class PointerState {
public:
    static constexpr size_t MAX_POINTERS = 16; // more simultaneous presses than this are ignored

    void Apply(const PointerEvent& event);
    void Reset();

    bool IsPressed(int pointerId) const;
    // Last known position of the pointer (pressed or not); zero for one never seen.
    Vector2 Position(int pointerId) const;
    bool HasPosition(int pointerId) const;
    int PressedCount() const { return pressedCount; }
    bool AnyPressed() const { return pressedCount > 0; }
    Vector2 LastPosition() const { return lastPosition; } // of the latest event, whatever its pointer

private:
    struct Slot {
        int pointerId = 0;
        Vector2 position;
        bool pressed = false;
        bool used = false;
        unsigned long long lastSeen = 0; // recycles the least recently seen released slot
    };
    Slot* FindSlot(int pointerId);
    const Slot* FindSlot(int pointerId) const;
    Slot* TakeSlot(int pointerId);

    std::array<Slot, MAX_POINTERS> slots{};
    int pressedCount = 0;
    Vector2 lastPosition;
    unsigned long long eventCount = 0;
};

// FIFO of pointer events between their producers and the one consumer.
class PointerInput {
public:
    // Rejects (with a warning) events whose position is not a finite number.
    void Push(const PointerEvent& event);
    void PushDown(int pointerId, Vector2 position) { Push({PointerEvent::Down, pointerId, position}); }
    void PushMove(int pointerId, Vector2 position) { Push({PointerEvent::Move, pointerId, position}); }
    void PushUp(int pointerId, Vector2 position) { Push({PointerEvent::Up, pointerId, position}); }

    // Replaces out's contents with every queued event, oldest first, and applies them to State().
    // Buffers are swapped, not copied, so a consumer that reuses `out` allocates nothing per frame.
    void Drain(std::vector<PointerEvent>& out);
    void Clear() { queue.clear(); }
    size_t QueuedCount() const { return queue.size(); }
    bool Empty() const { return queue.empty(); }

    const PointerState& State() const { return state; }

private:
    std::vector<PointerEvent> queue;
    PointerState state;
};

} // namespace platform
