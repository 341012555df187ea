/*
 * Pointer events wait in a queue until the consumer drains it, and only then change the recorded
 * state. Push filters out malformed events, so Drain can apply the rest in order without checking
 * them again. PointerState tracks pointers in a fixed table of slots, reusing those of released
 * pointers when it runs full.
 */
#include "platform/device/PointerInput.h"

#include "platform/core/Log.h"

#include <cmath>
#include <string>
#include <utility>

namespace platform {

PointerState::Slot* PointerState::FindSlot(int pointerId) {
    for (Slot& slot : slots)
        if (slot.used && slot.pointerId == pointerId) return &slot;
    return nullptr;
}

const PointerState::Slot* PointerState::FindSlot(int pointerId) const {
    return const_cast<PointerState*>(this)->FindSlot(pointerId);
}

// Prefers the pointer's own slot, then an unused one, then the released one seen longest ago.
// Pressed slots are never taken, so the result is null when all 16 are held.
PointerState::Slot* PointerState::TakeSlot(int pointerId) {
    if (Slot* existing = FindSlot(pointerId)) return existing;
    Slot* chosen = nullptr;
    for (Slot& slot : slots) {
        if (!slot.used) {
            chosen = &slot;
            break;
        }
        // Fingers get fresh ids on every touch, so released ones are forgotten oldest first.
        if (!slot.pressed && (!chosen || slot.lastSeen < chosen->lastSeen)) chosen = &slot;
    }
    if (!chosen) return nullptr;
    *chosen = Slot{};
    chosen->pointerId = pointerId;
    chosen->used = true;
    return chosen;
}

void PointerState::Apply(const PointerEvent& event) {
    ++eventCount;
    lastPosition = event.position;
    // A release only looks up its slot; taking one for an unknown pointer could push out a
    // remembered position.
    Slot* slot = event.kind == PointerEvent::Up ? FindSlot(event.pointerId) : TakeSlot(event.pointerId);
    if (!slot) {
        // Moves without a free slot and releases of unknown pointers are dropped silently, though
        // lastPosition has already changed.
        if (event.kind == PointerEvent::Down)
            Log::Warning("Pointer " + std::to_string(event.pointerId) + " pressed while " +
                         std::to_string(MAX_POINTERS) + " pointers are already down; ignored");
        return;
    }
    slot->position = event.position;
    slot->lastSeen = eventCount;
    switch (event.kind) {
    case PointerEvent::Down:
        // The count moves only when the pressed flag does, so it equals the number of pressed
        // slots: Down, Down, Up for one pointer gives 1, 1, 0.
        if (!slot->pressed) ++pressedCount;
        slot->pressed = true;
        break;
    case PointerEvent::Up:
        if (slot->pressed) --pressedCount;
        slot->pressed = false;
        break;
    case PointerEvent::Move:
        break;
    }
}

void PointerState::Reset() {
    *this = PointerState{};
}

bool PointerState::IsPressed(int pointerId) const {
    const Slot* slot = FindSlot(pointerId);
    return slot && slot->pressed;
}

Vector2 PointerState::Position(int pointerId) const {
    const Slot* slot = FindSlot(pointerId);
    return slot ? slot->position : Vector2{};
}

bool PointerState::HasPosition(int pointerId) const {
    return FindSlot(pointerId) != nullptr;
}

void PointerInput::Push(const PointerEvent& event) {
    if (!std::isfinite(event.position.x) || !std::isfinite(event.position.y)) {
        Log::Warning("Pointer event for pointer " + std::to_string(event.pointerId) +
                     " has a position that is not a number; ignored");
        return;
    }
    // The enum has a fixed int type, so a cast can carry other values this far.
    if (event.kind != PointerEvent::Down && event.kind != PointerEvent::Move &&
        event.kind != PointerEvent::Up) {
        Log::Warning("Pointer event of unknown kind " + std::to_string(static_cast<int>(event.kind)) +
                     "; ignored");
        return;
    }
    queue.push_back(event);
}

void PointerInput::Drain(std::vector<PointerEvent>& out) {
    // Must come before the swap: the queue takes over this buffer, and old events left in it would
    // be delivered again.
    out.clear();
    std::swap(out, queue);
    for (const PointerEvent& event : out)
        state.Apply(event);
}

} // namespace platform
