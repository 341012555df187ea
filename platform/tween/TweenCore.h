#pragma once
// TweenCore: the pooled record behind a TweenHandle (engine-internal; game code uses the handles).
// Fields the frame loop reads for every tween come first so a pass over many tweens stays in cache.
#include "platform/core/Delegate.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenAccessor.h"
#include "platform/tween/TweenHandle.h"

#include <cstdint>
#include <vector>

namespace platform {

struct alignas(64) TweenCore {
    static constexpr uint32_t NONE = UINT32_MAX;

    enum class State : uint8_t { Free, Running, Dead };
    enum class Kind : uint8_t { Tweener, Sequence };
    // Plain goes from start to end; the others add an offset to the start that returns to zero.
    enum class Motion : uint8_t { Plain, Punch, Shake, Jump };

    // A tween or callback on a sequence's timeline.
    struct Item {
        float at = 0;
        float length = 0;      // the child's delay and all its cycles
        uint32_t child = NONE; // NONE: a callback
        Callback callback;
    };

    // Read by every frame's pass: the first two cache lines.
    double time = 0;       // since the tween started, delay included
    double cycleStart = 0; // where the cycle last played began, after the delay
    int64_t cycle = 0;
    float duration = 0;
    float inverseDuration = 0;
    float delay = 0;
    int loops = 1; // -1: endless
    uint32_t parent = NONE;
    State state = State::Free;
    Kind kind = Kind::Tweener;
    Motion motion = Motion::Plain;
    TweenValueType type = TweenValueType::Float;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    bool paused = false;
    bool hasTarget = false;
    bool started = false;    // start value captured (or given)
    bool startKnown = false; // start given up front: From() or a value tween
    bool relative = false;
    bool endIsEuler = false; // a Quaternion tween whose end was given as Euler degrees
    bool completed = false;  // reached its end (inside a sequence: in this cycle)
    bool busy = false;       // inside its own update, so Complete() waits for it to return
    bool pendingComplete = false;
    bool hasUpdate = false;
    bool simpleFloat = false; // one float going straight from start to end: the short frame step
    TweenValue start;
    TweenValue change; // end - start; for a Quaternion: angle-axis of the turn (x, y, z, degrees)
    TweenAccessor accessor;

    Handle handle; // its slot in the system's pool, given back when the record is released
    ObjectId target;
    TweenValue end;
    // Punch: offset and count of half swings; shake: strength per axis and shakes per second;
    // jump: power in x and count of hops.
    TweenValue param;
    int count = 0;
    float amount = 0; // punch elasticity, shake randomness in degrees
    uint32_t seed = 0;
    Callback onUpdate;
    Callback onComplete;

    // Sequences.
    std::vector<Item> items;
    float playhead = 0;
    float lastItemAt = 0;
    bool cycleEndReached = false;
};

} // namespace platform
