/*
 * Moves tweens forward once per frame and owns their records, which sit in chunks that stay put
 * and are named by slot index. AdvanceTweens walks the active list, adds frame time to each
 * running top-level tween and sends it through a short float step or through Goto, which works out
 * the value from an absolute time and writes it with the accessor. A sequence turns its time into
 * a playhead and drives its parts through the same Goto, so parts are not advanced by the list.
 * Ending a tween marks its record Dead, and Compact releases it after the pass, which lets
 * callbacks create and end tweens while the pass is running.
 */
#include "platform/tween/TweenSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/math/Mathf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Frame times add up in float steps; a tween this close to its end has ended.
constexpr double END_SLACK = 1e-5;

// Each step can be undone (xor with a shifted copy, multiply by an odd number), so different
// inputs give different outputs. The result depends on the input alone, which lets a shake be
// recomputed instead of stored.
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and rounding
// cannot push it up to 1.
float UnitFloat(uint32_t bits) {
    return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
}

// A uniform height z and a uniform angle around the axis give directions spread evenly over the
// sphere. The inputs 2k + 1 and 2k + 2 differ for each k, so height and angle come from separate
// hashes, and the same seed and k give the same direction again.
Vector3 RandomDirection(uint32_t seed, uint32_t k) {
    const float z = UnitFloat(Mix(seed ^ Mix(2 * k + 1))) * 2.0f - 1.0f;
    const float a = UnitFloat(Mix((seed + 0x9e3779b9u) ^ Mix(2 * k + 2))) * 2.0f * Mathf::PI;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

Vector3 AsVector3(const TweenValue& v) {
    return {v.v[0], v.v[1], v.v[2]};
}
Quaternion AsQuaternion(const TweenValue& v) {
    return {v.v[0], v.v[1], v.v[2], v.v[3]};
}
TweenValue Pack(Quaternion q) {
    return {{q.x, q.y, q.z, q.w}};
}

// Half swings that lose their size on the way; elasticity scales the swings back past the start.
float PunchCurve(float t, int halfSwings, float elasticity) {
    // The sine passes through halfSwings half waves as t goes from 0 to 1, and the factor 1 - t
    // brings it to zero at the end. With 2 half swings, elasticity 0.5 and t = 0.75, the sine is
    // -1, scaled to -0.5, then times 0.25 gives -0.125.
    float s = std::sin(Mathf::PI * static_cast<float>(std::max(1, halfSwings)) * t);
    if (s < 0) s *= elasticity;
    return s * (1.0f - t);
}

// Parabolic hops: height 1 in the middle of each hop, 0 where hops meet and at the end.
float Hop(float t, int hops) {
    // With 2 hops, t = 0.25 gives x = 0.5, the middle of the first hop, and height 1. An ease that
    // overshoots below 0 or past 1 gets no height.
    const float n = static_cast<float>(std::max(1, hops));
    const float x = t * n;
    if (x >= n || x <= 0) return 0;
    const float f = x - std::floor(x);
    return 4.0f * f * (1.0f - f);
}

// Rejects NaN and infinity as well as negatives, since one such length would spread into the
// divisions and the sequence lengths built from it.
float SanitizeDuration(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    Log::Warning(std::string("Tween: ") + what + " must be zero or more seconds; using 0");
    return 0;
}

double TotalDuration(const TweenCore& c) {
    if (c.loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(c.duration) * c.loops;
}

// Where `pos` (seconds since the delay ended) falls: the cycle and the seconds into it. Returns true
// at the very end of the last cycle.
bool Locate(const TweenCore& c, double pos, int64_t& loop, double& local) {
    // A zero-length tween is at its end at once, which also avoids dividing by zero below. With 3
    // loops it reports cycle 2; an endless one reports cycle 0.
    if (c.duration <= 0) {
        loop = c.loops > 0 ? c.loops - 1 : 0;
        local = 0;
        return true;
    }
    // The very end belongs to the last cycle at full length and not to the start of a next one.
    // With duration 1 and 3 loops, position 3 gives cycle 2 and local 1, where the floor below
    // would give cycle 3.
    if (c.loops > 0 && pos >= TotalDuration(c) - END_SLACK) {
        loop = c.loops - 1;
        local = c.duration;
        return true;
    }
    // Duration 2 and position 5 give cycle 2 and local 1. The clamp takes up rounding error in
    // loop * duration.
    loop = static_cast<int64_t>(std::floor(pos / c.duration));
    local = std::clamp(pos - static_cast<double>(loop) * c.duration, 0.0, static_cast<double>(c.duration));
    return false;
}

// Locate for a tween played mostly forwards: the cycle under way is remembered, so most frames need
// no division.
bool LocateCached(TweenCore& c, double pos, int64_t& loop, double& local) {
    // The end and zero-length cases leave the remembered cycle untouched.
    if (c.duration <= 0 || (c.loops > 0 && pos >= TotalDuration(c) - END_SLACK))
        return Locate(c, pos, loop, local);
    // With cycleStart 3 and duration 1, position 3.4 is still in the remembered cycle, at 0.4.
    const double into = pos - c.cycleStart;
    if (into >= 0 && into < c.duration) {
        loop = c.cycle;
        local = into;
        return false;
    }
    const bool atEnd = Locate(c, pos, loop, local);
    // Reached on entering another cycle, forwards or backwards, so the cache corrects itself after
    // a jump or a rewind and needs no reset elsewhere.
    c.cycle = loop;
    c.cycleStart = static_cast<double>(loop) * c.duration;
    return atEnd;
}

// The frame step of most tweens: one float, started, staying inside the cycle it is in. Returns
// false to leave everything else to the general path.
inline bool StepWithinCycle(TweenCore& c, double time) {
    // Incremental needs a per-cycle offset, and an unstarted tween has no start value yet. The
    // record is not changed until every check has passed, so returning false lets Goto take the
    // same step from scratch.
    if (!c.simpleFloat || c.loopType == LoopType::Incremental || !c.started) return false;
    const double pos = time - c.delay;
    const double into = pos - c.cycleStart;
    if (pos < 0 || into < 0 || into >= c.duration || (c.loops > 0 && pos >= TotalDuration(c) - END_SLACK))
        return false;
    Object* target = nullptr;
    // A dead target is left to the general path, which ends the tween.
    if (c.hasTarget && !(target = Object::Find(c.target))) return false;
    c.time = time;
    float t = static_cast<float>(into) * c.inverseDuration;
    // Odd cycles run backwards: in cycle 1, t = 0.25 becomes 0.75.
    if (c.loopType == LoopType::Yoyo && (c.cycle & 1)) t = 1.0f - t;
    const float value[4] = {c.start.v[0] + c.change.v[0] * EaseAt(c.ease, t), 0, 0, 0};
    c.accessor.write(target, c.accessor.storage, value);
    c.completed = false;
    // The callback may kill this tween, so the caller checks its state again afterwards.
    if (c.hasUpdate) c.onUpdate();
    return true;
}

} // namespace

TweenSystem::TweenSystem() {
    active.reserve(CHUNK);
    slots.Reserve(CHUNK);
}

TweenSystem::~TweenSystem() = default;

// Builds the system on demand and hooks it into the engine's tween phase before handing ownership
// over as an EngineSystem.
const BuiltInSystemMaker tweenMaker(BuiltInSystem::Tweens, [] {
    auto system = std::make_unique<TweenSystem>();
    Engine::Current().RegisterPhase(*system, FramePhase::Tweens);
    return std::unique_ptr<EngineSystem>(std::move(system));
});

// The quiet lookup, for handles and queries that should do nothing without an engine; Instance()
// logs an error for callers that want to create something.
TweenSystem* TweenSystem::Existing() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->BuiltIn<TweenSystem>() : nullptr;
}

TweenSystem* TweenSystem::Instance() {
    if (!Engine::Exists()) {
        Log::Error("Tween: no Engine is running; create one before making tweens");
        return nullptr;
    }
    return Engine::Current().BuiltIn<TweenSystem>();
}

// The slot comes first with a null pointer, because its index decides where the record lives; the
// pointer is filled in afterwards. A new chunk is added when the index falls just past the
// existing ones. Old chunks do not move, so a TweenCore reference stays valid while a callback
// creates more tweens.
uint32_t TweenSystem::Allocate(TweenCore::Kind kind) {
    const Handle handle = slots.Add(nullptr);
    const uint32_t index = handle.index;
    if ((index >> CHUNK_BITS) == chunks.size()) chunks.push_back(std::make_unique<TweenCore[]>(CHUNK));
    TweenCore& c = At(index);
    *slots.Get(handle) = &c;
    c.handle = handle;
    c.state = TweenCore::State::Running;
    c.kind = kind;
    // The record's default ease would warp the timing of every part, so a sequence starts out
    // linear.
    if (kind == TweenCore::Kind::Sequence) c.ease = Ease::Linear;
    active.push_back(index);
    return index;
}

// A sequence takes its parts with it, since they have left the active list and nothing else there
// would release them. The recursion ends because Append refuses cycles.
void TweenSystem::Release(uint32_t index) {
    TweenCore& c = At(index);
    for (const TweenCore::Item& item : c.items)
        if (item.child != TweenCore::NONE) Release(item.child);
    // Keep the timeline's storage so a recycled sequence does not allocate again.
    std::vector<TweenCore::Item> items = std::move(c.items);
    items.clear();
    // Copied out before the reset below wipes it. The reset also returns the state to Free.
    const Handle handle = c.handle;
    c = TweenCore{};
    c.items = std::move(items);
    slots.Remove(handle);
}

// Filters the list in place and keeps its order; kept does not run ahead of i, so no unread entry
// is overwritten.
void TweenSystem::Compact() {
    if (!needsCompaction) return;
    needsCompaction = false;
    size_t kept = 0;
    for (size_t i = 0; i < active.size(); ++i) {
        const uint32_t index = active[i];
        TweenCore& c = At(index);
        // Parts are dropped from the list without being released. If their sequence was released
        // earlier in this same loop, their parent is already reset to NONE, and the Free test is
        // what stops a second release.
        if (c.parent != TweenCore::NONE || c.state == TweenCore::State::Free) continue; // owned or gone
        if (c.state == TweenCore::State::Running)
            active[kept++] = index;
        else
            Release(index);
    }
    active.resize(kept);
}

// The start value is not read here: unless the recipe gives one, Startup() captures it when the
// tween first plays.
TweenHandle TweenSystem::Create(const Recipe& recipe) {
    const uint32_t index = Allocate(TweenCore::Kind::Tweener);
    TweenCore& c = At(index);
    c.accessor = recipe.accessor;
    c.type = recipe.type;
    c.motion = recipe.motion;
    c.end = recipe.end;
    c.endIsEuler = recipe.endIsEuler;
    c.startKnown = recipe.startKnown;
    c.start = recipe.start;
    c.duration = SanitizeDuration(recipe.duration, "a tween's duration");
    // Zero stands in for the reciprocal of a zero length; GotoTweener checks the duration before
    // using it.
    c.inverseDuration = c.duration > 0 ? 1.0f / c.duration : 0.0f;
    c.param = recipe.param;
    c.count = recipe.count;
    c.amount = recipe.amount;
    c.simpleFloat = c.motion == TweenCore::Motion::Plain && c.type == TweenValueType::Float;
    if (recipe.target) {
        c.target = recipe.target->Id();
        c.hasTarget = true;
    }
    return TweenHandle(c.handle);
}

SequenceHandle TweenSystem::CreateSequence() {
    const uint32_t index = Allocate(TweenCore::Kind::Sequence);
    return SequenceHandle(At(index).handle);
}

// A tween that has ended keeps its slot until it is released, but its handle reads as none at once.
TweenCore* TweenSystem::Resolve(TweenHandle handle) {
    // The slot stores a pointer to the record, so this is a pointer to that pointer, and null when
    // the handle no longer matches.
    TweenCore* const* record = slots.Get(handle.handle);
    return record && (*record)->state == TweenCore::State::Running ? *record : nullptr;
}

const TweenCore* TweenSystem::Resolve(TweenHandle handle) const {
    TweenCore* const* record = slots.Get(handle.handle);
    return record && (*record)->state == TweenCore::State::Running ? *record : nullptr;
}

// A part cannot be ended on its own, because its place and length are built into the sequence's
// timeline.
void TweenSystem::Kill(TweenHandle handle, bool complete) {
    TweenCore* c = Resolve(handle);
    if (!c) return;
    if (c->parent != TweenCore::NONE) {
        Log::Warning("Tween: this tween belongs to a sequence; kill or complete the sequence instead");
        return;
    }
    if (complete)
        CompleteNow(*c);
    else
        EndQuietly(*c);
}

void TweenSystem::Complete(TweenHandle handle) {
    Kill(handle, true);
}

// Marks the record and its parts Dead without freeing them. The early return makes a second call
// harmless.
void TweenSystem::EndQuietly(TweenCore& c) {
    if (c.state != TweenCore::State::Running) return;
    c.state = TweenCore::State::Dead;
    needsCompaction = true;
    for (const TweenCore::Item& item : c.items)
        if (item.child != TweenCore::NONE) EndQuietly(At(item.child));
}

// Dead is set before the callback runs, so the handle already reads as inactive inside it, and
// killing or completing the same tween there cannot call OnComplete again.
void TweenSystem::Finish(TweenCore& c) {
    EndQuietly(c);
    // The record stays intact until the next compaction, so the callback may make and kill tweens.
    c.onComplete();
}

void TweenSystem::CompleteNow(TweenCore& c, bool withCallbacks) {
    if (c.state != TweenCore::State::Running) return;
    // The tween is inside its own step, usually in a callback. Moving it now would re-enter that
    // step, so the request is noted and AdvanceTweens carries it out once the step returns.
    if (c.busy) {
        c.pendingComplete = true;
        return;
    }
    if (c.loops < 0) {
        // Endless: finish the cycle under way.
        const double pos = std::max(0.0, c.time - c.delay);
        // With duration 2 and 5 seconds played, the cycle under way is 2, so loops becomes 3 and
        // the end lies at 6 seconds.
        const int64_t loop = c.duration > 0 ? static_cast<int64_t>(std::floor(pos / c.duration)) : 0;
        c.loops = static_cast<int>(std::min<int64_t>(loop + 1, std::numeric_limits<int>::max()));
    }
    // Goto also starts a tween that has not played yet, so completing it early still captures the
    // start and writes the end value.
    c.busy = true;
    Goto(c, c.delay + TotalDuration(c), withCallbacks);
    c.busy = false;
    // An update callback during the jump may have asked for completion again; that request is met
    // by the ending below.
    c.pendingComplete = false;
    // The jump itself can end the tween, through a dead target or a callback that kills it.
    if (c.state != TweenCore::State::Running) return;
    if (withCallbacks)
        Finish(c);
    else
        EndQuietly(c);
}

// Swaps the two ends: the given value becomes the start and the present value becomes the end.
// With a present value of 10 and a relative 4, the first ResolveEnd makes the end 14; after the
// swap the tween runs from 14 to 10 with a change of -4.
void TweenSystem::From(TweenHandle handle) {
    TweenCore* c = Resolve(handle);
    if (!c) return;
    // These have no end value to swap with.
    if (c->kind == TweenCore::Kind::Sequence || c->motion == TweenCore::Motion::Punch ||
        c->motion == TweenCore::Motion::Shake) {
        Log::Warning("Tween: From() applies to tweens that go from one value to another");
        return;
    }
    if (c->started) {
        Log::Warning("Tween: From() must be set before the tween starts");
        return;
    }
    Object* target = nullptr;
    if (c->hasTarget) {
        target = Object::Find(c->target);
        if (!target) {
            EndQuietly(*c);
            return;
        }
    }
    if (!c->startKnown) c->accessor.read(target, c->accessor.storage, c->start.v);
    const TweenValue current = c->start;
    // Must run before the swap, since a relative or Euler end is resolved against the present
    // value.
    ResolveEnd(*c);
    c->start = c->end;
    c->end = current;
    c->relative = false;
    ResolveEnd(*c); // only recomputes the change now
    // Keeps Startup() from reading the target again, which would replace the start with whatever
    // the target holds by then.
    c->started = true;
    c->startKnown = true;
    c->accessor.write(target, c->accessor.storage, c->start.v);
}

// Turns the requested end into an absolute one and derives the change that Evaluate() applies.
// Punch and shake work from param and need neither.
void TweenSystem::ResolveEnd(TweenCore& c) {
    if (c.motion == TweenCore::Motion::Punch || c.motion == TweenCore::Motion::Shake) return;
    if (c.type == TweenValueType::Quaternion) {
        const Quaternion from = AsQuaternion(c.start);
        Quaternion to;
        if (c.endIsEuler) {
            Vector3 euler = AsVector3(c.end);
            // Relative Euler angles are added angle by angle, whereas a relative quaternion is
            // multiplied onto the right of the start.
            if (c.relative) euler += from.EulerAngles();
            to = Quaternion::Euler(euler);
        } else {
            to = AsQuaternion(c.end);
            if (c.relative) to = from * to;
        }
        // The end is absolute from here on. Clearing both flags lets From() call this again
        // without converting or adding twice.
        c.endIsEuler = false;
        c.relative = false;
        c.end = Pack(to);
        // The turn that leads from start to end, kept as axis and degrees so that an Incremental
        // loop can multiply the degrees by its cycle number.
        float degrees = 0;
        Vector3 axis;
        (to * Quaternion::Inverse(from)).ToAngleAxis(degrees, axis);
        c.change = {{axis.x, axis.y, axis.z, degrees}};
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // Start 2 with a relative end of 3 gives end 5 and change 3.
        if (c.relative) c.end.v[i] += c.start.v[i];
        c.change.v[i] = c.end.v[i] - c.start.v[i];
    }
    c.relative = false;
}

void TweenSystem::Startup(TweenCore& c, Object* target) {
    c.started = true;
    if (!c.startKnown) c.accessor.read(target, c.accessor.storage, c.start.v);
    ResolveEnd(c);
    // Drawn once per tween, so each cycle and each replay follows the same path.
    if (c.motion == TweenCore::Motion::Shake) c.seed = static_cast<uint32_t>(Random::Range(0, 1 << 30));
}

// The shake is a path of straight segments through points 0 to n, with both outer points at zero
// so the value returns to its start. Points are computed from the seed when needed, so the offset
// for a given progress does not depend on frame rate or on earlier frames.
TweenValue TweenSystem::ShakeOffset(const TweenCore& c, float eased) const {
    const int n = std::max(1, c.count);
    const Vector3 strength = AsVector3(c.param);
    // Axes with no strength stay still; the direction is spread over the others.
    const Vector3 mask{strength.x != 0 ? 1.0f : 0.0f, strength.y != 0 ? 1.0f : 0.0f,
                       strength.z != 0 ? 1.0f : 0.0f};
    const Vector3 axis = RandomDirection(c.seed, 0);
    // At 0 degrees every point lies on one shared axis; at 180 or more each point gets its own
    // random direction.
    const float spread = std::clamp(c.amount / 180.0f, 0.0f, 1.0f);
    auto point = [&](int k) {
        // Pins both ends of the path to the start value.
        if (k <= 0 || k >= n) return Vector3::Zero();
        Vector3 direction = Vector3::Slerp(axis, RandomDirection(c.seed, static_cast<uint32_t>(k)), spread);
        if (k % 2 == 0) direction = -direction; // successive shakes swing to opposite sides
        Vector3 masked = Vector3::Scale(direction, mask).Normalized();
        // The direction may have had nothing along the live axes; fall back to those axes so the
        // shake does not stall.
        if (masked == Vector3::Zero()) masked = mask.Normalized();
        // With 10 shakes, point 5 keeps half the strength.
        const float decay = 1.0f - static_cast<float>(k) / static_cast<float>(n);
        return Vector3::Scale(masked, strength) * decay;
    };
    const float x = std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(n);
    // Progress 0.25 with 10 shakes gives x = 2.5, halfway between points 2 and 3. At progress 1, x
    // equals n, and the limit keeps the last segment at n - 1.
    const int segment = std::min(static_cast<int>(std::floor(x)), n - 1);
    const Vector3 offset =
        Vector3::LerpUnclamped(point(segment), point(segment + 1), x - static_cast<float>(segment));
    return {{offset.x, offset.y, offset.z, 0}};
}

// Computes a value without writing it, so Rewind() can use it as well as the frame step. eased may
// lie outside 0 to 1 when an ease overshoots.
TweenValue TweenSystem::Evaluate(TweenCore& c, int64_t loop, float eased) const {
    const float increments = c.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    TweenValue out;
    switch (c.motion) {
    case TweenCore::Motion::Plain:
    case TweenCore::Motion::Jump:
        if (c.type == TweenValueType::Quaternion) {
            Quaternion from = AsQuaternion(c.start);
            Quaternion to = AsQuaternion(c.end);
            // Both ends are turned on by the whole turns already made: a 90 degree turn in cycle 2
            // has its ends moved 180 degrees further.
            if (increments != 0) {
                const Quaternion step =
                    Quaternion::AngleAxis(c.change.v[3] * increments, AsVector3(c.change));
                from = step * from;
                to = step * to;
            }
            return Pack(Quaternion::SlerpUnclamped(from, to, eased));
        }
        // Incremental adds one full change per finished cycle: start 0, change 10, cycle 2 and
        // eased 0.5 give 25.
        for (int i = 0; i < 4; ++i)
            out.v[i] = c.start.v[i] + c.change.v[i] * (eased + increments);
        // The hop is added on top of the straight path and is zero at both ends, so the landing
        // point stays exact.
        if (c.motion == TweenCore::Motion::Jump) out.v[1] += c.param.v[0] * Hop(eased, c.count);
        return out;
    case TweenCore::Motion::Punch:
    case TweenCore::Motion::Shake: {
        TweenValue offset;
        if (c.motion == TweenCore::Motion::Shake) {
            offset = ShakeOffset(c, eased);
        } else {
            const float amount = PunchCurve(eased, c.count, c.amount);
            for (int i = 0; i < 3; ++i)
                offset.v[i] = c.param.v[i] * amount;
        }
        // The offset is read as Euler degrees and applied on the right of the start rotation.
        if (c.type == TweenValueType::Quaternion)
            return Pack(AsQuaternion(c.start) * Quaternion::Euler(AsVector3(offset)));
        // Both offsets leave the fourth component at zero, so a color's alpha keeps its start
        // value.
        for (int i = 0; i < 4; ++i)
            out.v[i] = c.start.v[i] + offset.v[i];
        return out;
    }
    }
    return out;
}

// True means at the end and still running, so a caller can finish the tween without checking
// whether a callback killed it. Leaving the end clears completed, which lets a part call
// OnComplete again in a later cycle.
bool TweenSystem::Goto(TweenCore& c, double time, bool fire) {
    const bool atEnd =
        c.kind == TweenCore::Kind::Sequence ? GotoSequence(c, time, fire) : GotoTweener(c, time, fire);
    if (!atEnd) c.completed = false;
    return atEnd && c.state == TweenCore::State::Running;
}

bool TweenSystem::GotoTweener(TweenCore& c, double time, bool fire) {
    // Stored before any early return, so the delay counts down even though nothing is written yet.
    c.time = time;
    Object* target = nullptr;
    if (c.hasTarget) {
        target = Object::Find(c.target);
        if (!target) {
            EndQuietly(c);
            return false;
        }
    }
    if (time < c.delay) return false;
    // Happens after the delay, so the start is the value the target has at that moment and not
    // when the tween was made.
    if (!c.started) Startup(c, target);
    int64_t loop;
    double local;
    const bool atEnd = LocateCached(c, time - c.delay, loop, local);
    // A zero-length tween takes its end position at once.
    float t = c.duration > 0 ? static_cast<float>(local) * c.inverseDuration : 1.0f;
    // A Yoyo with 2 loops finishes in cycle 1, so its final t of 1 becomes 0 and it ends on the
    // start value.
    if (c.loopType == LoopType::Yoyo && (loop & 1)) t = 1.0f - t;
    const float eased = EaseAt(c.ease, t);
    if (c.motion == TweenCore::Motion::Plain && c.type == TweenValueType::Float &&
        c.loopType != LoopType::Incremental) {
        // The common case, kept short: one float from start to end.
        const float value[4] = {c.start.v[0] + c.change.v[0] * eased, 0, 0, 0};
        c.accessor.write(target, c.accessor.storage, value);
    } else {
        const TweenValue value = Evaluate(c, loop, eased);
        c.accessor.write(target, c.accessor.storage, value.v);
    }
    if (fire && c.hasUpdate) c.onUpdate();
    return atEnd;
}

// Moves the sequence from its last time to the given one by walking through each cycle in between,
// so a long frame does not skip callbacks or parts.
bool TweenSystem::GotoSequence(TweenCore& s, double time, bool fire) {
    const bool wasStarted = s.started;
    // Taken before s.time is overwritten; it tells where the walk begins and in which direction it
    // goes.
    const double previous = std::max(0.0, s.time - s.delay);
    s.time = time;
    if (time < s.delay) return false;
    s.started = true;
    const double pos = time - s.delay;
    int64_t loop;
    double local;
    const bool atEnd = Locate(s, pos, loop, local);
    int64_t previousLoop = 0;
    double previousLocal = 0;
    if (wasStarted) Locate(s, previous, previousLoop, previousLocal);

    // Turns seconds into the cycle into a playhead position. With duration 4, a linear ease and an
    // odd Yoyo cycle, 1 second gives t = 0.25, reversed to 0.75, so the playhead goes to 3.
    auto moveInCycle = [&](int64_t cycle, double to) {
        float t = s.duration > 0 ? static_cast<float>(to / s.duration) : 1.0f;
        if (s.loopType == LoopType::Yoyo && (cycle & 1)) t = 1.0f - t;
        // The clamp keeps an overshooting ease from running the playhead off the timeline.
        MovePlayhead(s, std::clamp(EaseAt(s.ease, t), 0.0f, 1.0f) * s.duration, fire);
    };

    if (!wasStarted || pos >= previous) {
        // With duration 1, going from 0.8 to 2.3 plays cycle 0 to its end, then all of cycle 1,
        // then cycle 2 up to 0.3.
        for (int64_t cycle = previousLoop; cycle <= loop; ++cycle) {
            if (cycle > previousLoop) {
                s.cycleEndReached = false;
                // Yoyo turns round where it stands; the other loop types put their parts back to
                // the start first.
                if (s.loopType != LoopType::Yoyo) Rewind(s);
            }
            moveInCycle(cycle, cycle == loop ? local : s.duration);
            // A callback may have ended the sequence, so the remaining cycles must not play.
            if (s.state != TweenCore::State::Running) return false;
        }
    } else {
        // Played backwards by a parent that yoyos.
        for (int64_t cycle = previousLoop; cycle >= loop; --cycle) {
            if (cycle < previousLoop) {
                s.cycleEndReached = false;
                // An earlier cycle is entered from its end, so the playhead jumps there without
                // callbacks before moving back.
                if (s.loopType != LoopType::Yoyo) MovePlayhead(s, s.duration, false);
            }
            moveInCycle(cycle, cycle == loop ? local : 0.0);
            if (s.state != TweenCore::State::Running) return false;
        }
    }
    if (fire && s.hasUpdate) s.onUpdate();
    return atEnd;
}

// Applies the stretch between the old and new playhead to each item. Going forward, items run in
// the order they were added, so where two parts move the same value the later one wins.
void TweenSystem::MovePlayhead(TweenCore& s, float to, bool fire) {
    const float from = s.playhead;
    const bool atEnd = to >= s.duration - static_cast<float>(END_SLACK);
    s.playhead = to;
    // Items are not added once a sequence has started, so indexing stays valid through callbacks.
    if (to >= from) {
        for (size_t i = 0; i < s.items.size(); ++i) {
            const TweenCore::Item& item = s.items[i];
            if (item.child == TweenCore::NONE) {
                // The range includes its start and leaves out its end, so a callback at 1 does not
                // fire on a step from 0 to 1 but does on the step from 1 to 1.5. One placed at the
                // very end has no following step, so atEnd lets it through, and cycleEndReached
                // keeps it from firing twice.
                const bool crossed = item.at >= from && (item.at < to || (atEnd && !s.cycleEndReached));
                if (crossed && fire) item.callback();
            } else {
                TweenCore& child = At(item.child);
                if (child.state != TweenCore::State::Running || to < item.at) continue;
                // Limited to the item's length, so a long frame still lands the part exactly on
                // its end.
                const double local = std::min<double>(to - item.at, item.length);
                // A part already standing at this time is not written again, so a finished one
                // leaves the value to others. The started test matters because a fresh part has
                // time 0 as well and still needs its first step.
                if (child.started && child.time == local) continue;
                // completed limits OnComplete to once per arrival at the end.
                if (Goto(child, local, fire) && !child.completed) {
                    child.completed = true;
                    if (fire) child.onComplete();
                }
            }
            if (s.state != TweenCore::State::Running) return;
        }
        if (atEnd) s.cycleEndReached = true;
    } else {
        // Moving away from the end lets callbacks placed there fire on the next forward pass.
        s.cycleEndReached = false;
        // Latest first, so on the way back the part added earliest writes last.
        for (size_t i = s.items.size(); i-- > 0;) {
            const TweenCore::Item& item = s.items[i];
            if (item.child == TweenCore::NONE) continue; // callbacks fire going forward only
            TweenCore& child = At(item.child);
            // A part that has not started has changed nothing, so there is nothing to take back.
            if (child.state != TweenCore::State::Running || !child.started) continue;
            // Once the playhead is before the part, the clamp to 0 returns it to its own
            // beginning.
            const double local = std::clamp<double>(to - item.at, 0.0, item.length);
            if (child.time == local) continue;
            Goto(child, local, fire);
            if (s.state != TweenCore::State::Running) return;
        }
    }
}

// Puts the parts back to their first-cycle start values without firing callbacks, ready for the
// next cycle.
void TweenSystem::Rewind(TweenCore& s) {
    // Latest first, so where two parts move the same thing the earliest start wins.
    for (size_t i = s.items.size(); i-- > 0;) {
        const TweenCore::Item& item = s.items[i];
        if (item.child == TweenCore::NONE) continue;
        TweenCore& child = At(item.child);
        if (child.state != TweenCore::State::Running) continue;
        child.completed = false;
        if (child.kind == TweenCore::Kind::Sequence) {
            // The nested sequence is marked unstarted after its own parts are rewound, so its next
            // step walks from the beginning of cycle 0.
            if (child.started) Rewind(child);
            child.started = false;
            child.time = 0;
            child.cycleEndReached = false;
            continue;
        }
        if (child.started) {
            Object* target = nullptr;
            if (child.hasTarget) {
                target = Object::Find(child.target);
                if (!target) {
                    EndQuietly(child);
                    continue;
                }
            }
            // Cycle 0 is used whatever cycle the part had reached. The part stays started and
            // keeps its captured start, so the next cycle replays the same motion.
            const TweenValue value = Evaluate(child, 0, EaseAt(child.ease, 0));
            child.accessor.write(target, child.accessor.storage, value.v);
        }
        child.time = 0;
    }
    s.playhead = 0;
}

// Guards the timeline against edits while it plays: MovePlayhead holds a reference into items
// during callbacks, and growing the vector could move them. A nested sequence is also closed,
// since its parent has already stored its length.
bool TweenSystem::CanBuild(const TweenCore& s) {
    if (s.kind != TweenCore::Kind::Sequence) return false;
    if (s.started) {
        Log::Warning("Tween: a sequence cannot change once it has started playing");
        return false;
    }
    if (s.parent != TweenCore::NONE) {
        Log::Warning("Tween: build a sequence before adding it to another one");
        return false;
    }
    return true;
}

// A delay of 0.5 and 3 cycles of 2 seconds give 6.5.
float TweenSystem::ChildLength(const TweenCore& child) {
    return child.delay + child.duration * static_cast<float>(std::max(1, child.loops));
}

// Makes the tween a part of the sequence, which owns it from then on. All checks come before the
// first change to the sequence, so a refused call leaves its timeline as it was.
void TweenSystem::Append(SequenceHandle sequence, TweenHandle tween, float at, AppendMode mode) {
    TweenCore* s = Resolve(sequence);
    if (!s || !CanBuild(*s)) return;
    TweenCore* t = Resolve(tween);
    if (!t) {
        Log::Warning("Tween: only a live tween can be added to a sequence");
        return;
    }
    if (t->parent != TweenCore::NONE) {
        Log::Warning("Tween: that tween already belongs to a sequence");
        return;
    }
    // The sequence sets a part's time from its own playhead, so a part has to begin at time 0.
    if (t->started || t->time > 0) {
        Log::Warning("Tween: a tween that has started playing cannot be added to a sequence");
        return;
    }
    // Adding a sequence into itself or into one of its own parts would loop forever.
    for (uint32_t i = sequence.handle.index; i != TweenCore::NONE; i = At(i).parent) {
        if (i == tween.handle.index) {
            Log::Warning("Tween: a sequence cannot contain itself");
            return;
        }
    }
    // The timeline needs a finite length, so this must come before ChildLength().
    if (t->loops < 0) {
        Log::Warning("Tween: endless loops inside a sequence play once");
        t->loops = 1;
    }
    // Append starts at the present end, Join where the last item starts, Insert at the given time.
    // With duration 3 and the last item at 1, Join puts the tween at 1.
    float time = s->duration;
    if (mode == AppendMode::Join) time = s->lastItemAt;
    if (mode == AppendMode::Insert) time = SanitizeDuration(at, "an insert time");
    const float length = ChildLength(*t);
    s->items.push_back({time, length, tween.handle.index, {}});
    // An insert that fits inside the timeline leaves its length alone; one reaching past the end
    // extends it.
    s->duration = std::max(s->duration, time + length);
    s->lastItemAt = time;
    // From here the frame pass skips the tween, and its delay and loops are locked.
    t->parent = sequence.handle.index;
    needsCompaction = true; // it leaves the top-level list
}

// A callback is an item of zero length. It also sets lastItemAt, so a following Join starts at the
// same time as the callback.
void TweenSystem::AddCallback(SequenceHandle sequence, const Callback& callback, float at, bool append) {
    TweenCore* s = Resolve(sequence);
    if (!s || !CanBuild(*s)) return;
    const float time = append ? s->duration : SanitizeDuration(at, "an insert time");
    s->items.push_back({time, 0, TweenCore::NONE, callback});
    s->duration = std::max(s->duration, time);
    s->lastItemAt = time;
}

// Prepending 1 second moves items at 0 and 2 to 1 and 3, and lastItemAt moves along so a later
// Join still lines up. An appended interval only lengthens the timeline, so the next Append starts
// after the gap.
void TweenSystem::AddInterval(SequenceHandle sequence, float seconds, bool prepend) {
    TweenCore* s = Resolve(sequence);
    if (!s || !CanBuild(*s)) return;
    seconds = SanitizeDuration(seconds, "an interval");
    if (prepend) {
        for (TweenCore::Item& item : s->items)
            item.at += seconds;
        s->lastItemAt += seconds;
    }
    s->duration += seconds;
}

int TweenSystem::KillTarget(ObjectId target, bool complete, bool withCallbacks) {
    int killed = 0;
    // The count is fixed up front and entries are read by index, because completion callbacks may
    // add tweens and reallocate the list; those new tweens are left alone.
    const size_t n = active.size();
    for (size_t i = 0; i < n; ++i) {
        TweenCore& c = At(active[i]);
        if (c.state != TweenCore::State::Running || c.parent != TweenCore::NONE || !c.hasTarget ||
            c.target != target)
            continue;
        // Counted even when the tween is in the middle of its step and completes a little later.
        ++killed;
        if (complete)
            CompleteNow(c, withCallbacks);
        else
            EndQuietly(c);
    }
    return killed;
}

int TweenSystem::CompleteTarget(ObjectId target, bool withCallbacks) {
    return KillTarget(target, true, withCallbacks);
}

// Scans the slots and not the active list, because parts of sequences leave that list yet may be
// what moves the target.
bool TweenSystem::IsTweening(ObjectId target) const {
    for (uint32_t i = 1; i <= slots.Capacity(); ++i) {
        const TweenCore& c = At(i);
        if (c.state != TweenCore::State::Running || !c.hasTarget || c.target != target) continue;
        bool playing = true;
        // A part counts as playing when neither it nor any sequence around it is paused.
        for (uint32_t j = i; j != TweenCore::NONE && playing; j = At(j).parent)
            playing = !At(j).paused;
        if (playing) return true;
    }
    return false;
}

int TweenSystem::KillAll(bool complete) {
    int killed = 0;
    // New tweens made by completion callbacks fall outside this count and survive.
    const size_t n = active.size();
    for (size_t i = 0; i < n; ++i) {
        TweenCore& c = At(active[i]);
        if (c.state != TweenCore::State::Running || c.parent != TweenCore::NONE) continue;
        ++killed;
        if (complete)
            CompleteNow(c);
        else
            EndQuietly(c);
    }
    return killed;
}

// The list can still hold ended tweens and newly adopted parts until the next compaction, so its
// size alone would be too high.
size_t TweenSystem::ActiveCount() const {
    size_t n = 0;
    for (uint32_t index : active) {
        const TweenCore& c = At(index);
        if (c.state == TweenCore::State::Running && c.parent == TweenCore::NONE) ++n;
    }
    return n;
}

void TweenSystem::AdvanceTweens(float scaled, float unscaled) {
    // Tweens made by callbacks during this pass start next frame.
    const size_t n = active.size();
    for (size_t i = 0; i < n; ++i) {
        TweenCore& c = At(active[i]);
        if (c.state != TweenCore::State::Running || c.parent != TweenCore::NONE || c.paused) continue;
        // GotoSequence does not look at the sequence's own target, so a dead one is caught here;
        // tweeners check theirs as they step.
        if (c.kind == TweenCore::Kind::Sequence && c.hasTarget && !Object::Find(c.target)) {
            EndQuietly(c);
            continue;
        }
        const double time = c.time + (c.unscaled ? unscaled : scaled);
        // While set, a Complete() from one of this tween's callbacks is put off until the step is
        // over.
        c.busy = true;
        // The short step does not reach the end, so Goto runs, and can report the end, when the
        // short step declines.
        const bool atEnd = !StepWithinCycle(c, time) && Goto(c, time, true);
        c.busy = false;
        // The step may have ended the tween, through a callback or a lost target.
        if (c.state != TweenCore::State::Running) continue;
        // Comes before the atEnd case, since CompleteNow() both moves to the end and calls
        // OnComplete; handling both would finish the tween twice.
        if (c.pendingComplete) {
            c.pendingComplete = false;
            CompleteNow(c);
        } else if (atEnd) {
            Finish(c);
        }
    }
    // Waits until the loop is over, because it reorders the list being walked and resets records
    // that callbacks may still be running from.
    Compact();
}

// Ending quietly runs no callbacks and leaves the list itself unchanged, so the plain loop over it
// holds. The records are released by a later compaction.
void TweenSystem::BeforeSceneUnload() {
    // A tween with no target cannot tell which scene it belongs to, so it goes with the scene; those
    // with a target live exactly as long as it does.
    for (uint32_t index : active) {
        TweenCore& c = At(index);
        if (c.state == TweenCore::State::Running && c.parent == TweenCore::NONE && !c.hasTarget)
            EndQuietly(c);
    }
}

} // namespace platform
