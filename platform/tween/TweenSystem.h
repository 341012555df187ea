#pragma once
// TweenSystem: owns every tween of the running engine and advances them in the engine's tween phase.
// A built-in system: every engine makes one when it starts and lets it go after its objects. Handles
// are slots of the engine's SlotPool; the records sit in fixed chunks beside it, so a record never
// moves while callbacks make new tweens.
#include "platform/core/Engine.h"
#include "platform/core/SlotPool.h"
#include "platform/tween/SequenceHandle.h"
#include "platform/tween/TweenCore.h"
#include "platform/tween/TweenHandle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class TweenSystem final : public EngineSystem {
public:
    static constexpr BuiltInSystem BUILT_IN = BuiltInSystem::Tweens;
    // What a new tween animates and how.
    struct Recipe {
        TweenAccessor accessor;
        TweenValueType type = TweenValueType::Float;
        TweenCore::Motion motion = TweenCore::Motion::Plain;
        const Object* target = nullptr;
        TweenValue end;
        bool endIsEuler = false;
        bool startKnown = false;
        TweenValue start;
        float duration = 0;
        TweenValue param;
        int count = 0;
        float amount = 0;
    };

    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // The running engine's system; null, with a logged error, when no engine runs.
    static TweenSystem* Instance();
    // The running engine's system, or null when no engine runs; quiet, for queries and settings.
    static TweenSystem* Existing();

    TweenHandle Create(const Recipe& recipe);
    SequenceHandle CreateSequence();

    // The record behind a handle, or null when the handle is stale.
    TweenCore* Resolve(TweenHandle handle);
    const TweenCore* Resolve(TweenHandle handle) const;

    void Kill(TweenHandle handle, bool complete);
    void Complete(TweenHandle handle);
    void From(TweenHandle handle);
    enum class AppendMode : uint8_t { Append, Join, Insert };
    void Append(SequenceHandle sequence, TweenHandle tween, float at, AppendMode mode);
    void AddCallback(SequenceHandle sequence, const Callback& callback, float at, bool append);
    void AddInterval(SequenceHandle sequence, float seconds, bool prepend);

    // By target: top-level tweens and sequences whose target is the given object.
    int KillTarget(ObjectId target, bool complete, bool withCallbacks = true);
    int CompleteTarget(ObjectId target, bool withCallbacks = true);
    bool IsTweening(ObjectId target) const; // a playing tween, nested ones included
    int KillAll(bool complete);

    size_t ActiveCount() const;                          // running top-level tweens and sequences
    size_t PoolSize() const { return slots.Capacity(); } // records made so far

    void AdvanceTweens(float scaled, float unscaled);
    void RunPhase(FramePhase, const Clock& clock) override {
        AdvanceTweens(clock.deltaTime, clock.unscaledDeltaTime);
    }
    void BeforeSceneUnload() override;

private:
    static constexpr uint32_t CHUNK_BITS = 8;
    static constexpr uint32_t CHUNK = 1u << CHUNK_BITS;

    TweenCore& At(uint32_t index) { return chunks[index >> CHUNK_BITS][index & (CHUNK - 1)]; }
    const TweenCore& At(uint32_t index) const { return chunks[index >> CHUNK_BITS][index & (CHUNK - 1)]; }
    uint32_t Allocate(TweenCore::Kind kind); // the new record's index, which is its slot's
    void Release(uint32_t index);
    void Compact();

    // Moves a tween or sequence to `time` (since it started, delay included). Returns true when it
    // stands at its very end. fire: run callbacks on the way.
    bool Goto(TweenCore& core, double time, bool fire);
    bool GotoTweener(TweenCore& core, double time, bool fire);
    bool GotoSequence(TweenCore& core, double time, bool fire);
    void MovePlayhead(TweenCore& sequence, float to, bool fire);
    void Rewind(TweenCore& core);
    void Startup(TweenCore& core, Object* target);
    void ResolveEnd(TweenCore& core);
    TweenValue Evaluate(TweenCore& core, int64_t loop, float eased) const;
    TweenValue ShakeOffset(const TweenCore& core, float eased) const;
    void Finish(TweenCore& core);
    void EndQuietly(TweenCore& core);
    void CompleteNow(TweenCore& core, bool withCallbacks = true);
    static bool CanBuild(const TweenCore& sequence); // logs why not
    // Time a child takes on its parent's timeline.
    static float ChildLength(const TweenCore& child);

    // A record keeps its slot until it is released at a compaction, so a dead tween's callback may
    // run from its record while new tweens are made.
    SlotPool<TweenCore*> slots;
    std::vector<std::unique_ptr<TweenCore[]>> chunks; // record i belongs to slot i
    std::vector<uint32_t> active;                     // top-level tweens in creation order
    bool needsCompaction = false;                     // something in `active` died or joined a sequence
};

} // namespace platform
