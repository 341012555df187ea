/*
 * Turns an animator's playing state into local transforms once per frame. Advance steps the
 * current state and the one being blended into, calls the callbacks for clip events passed on the
 * way, picks a transition, and then Pose mixes the weighted clip samples with each bone's rest
 * pose. ApplyIK works afterwards on the transforms Pose has written. Changes to the graph or the
 * IK bones only clear the bound flag, and the next Advance or ApplyIK rebuilds the bindings.
 * Callbacks may restart playback or destroy the object, so a generation counter and an object id
 * guard the event loop.
 */
#include "platform/animation/Animator.h"

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using Kind = AnimatorController::ParameterKind;

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Bool:
        return "bool";
    case Kind::Float:
        return "float";
    case Kind::Trigger:
        return "trigger";
    }
    return "?";
}

// The state name getters return a reference, so their empty answer has to be an object that
// outlives the call.
const std::string NO_NAME;

// How many times k + at (k = 0, 1, ... for a loop; only k = 0 otherwise) lies in (from, to], or in
// [from, to] when the start is included.
int Passes(double from, double to, float at, bool loop, bool includeStart) {
    if (!loop) return (at > from || (includeStart && at >= from)) && at <= to ? 1 : 0;
    // The results are the last and first loop numbers k that fall in the interval. From 0.9 to 2.3
    // with an event at 0.2, last is floor(2.1) = 2 and first is floor(0.7) + 1 = 1, so the count
    // is 2, for times 1.2 and 2.2.
    const double last = std::floor(to - at);
    const double first = includeStart ? std::ceil(from - at) : std::floor(from - at) + 1;
    // Loops before the first do not exist. With a start of 0 included and an event at 1, first
    // would be -1 and time 0 would count as a pass; the clamp to 0 prevents that.
    const double count = last - std::max(first, 0.0) + 1;
    return count > 0 ? static_cast<int>(count) : 0;
}

} // namespace

void Animator::Warn(const std::string& message) const {
    Log::Warning("Animator on '" + std::string(ObjectName()) + "': " + message, this);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> graph) {
    // Naming the system here also keeps it in every program that uses animators.
    if (!AnimationSystem::Find()) Warn("no animation system runs; this animator will not play");
    controller = std::move(graph);
    // The values run parallel to the graph's parameter list, so an index from FindParameter or
    // from a condition can be used on them directly.
    values.clear();
    if (controller)
        for (const auto& p : controller->Parameters())
            values.push_back(p.defaultValue);
    // Both weight buffers get their full size here so that playing does not have to allocate them.
    clipWeights.assign(controller ? controller->Clips().size() : 0, 0.0f);
    childWeights.assign(controller ? controller->MostChildren() : 0, 0.0f);
    current = Playing{};
    next = Playing{};
    bound = false;
    // An event callback may swap the graph while FireEvents is still looping over the old one; the
    // new generation makes that loop stop.
    ++playGeneration;
}

// Gives the index into values, or -1 after a warning when there is no graph, no such name or the
// kind differs. Each caller must test for -1 before indexing.
int Animator::Parameter(std::string_view name, Kind kind, const char* use) const {
    const int index = controller ? controller->FindParameter(name) : -1;
    if (index < 0) {
        Warn(std::string(use) + ": no parameter '" + std::string(name) + "'");
        return -1;
    }
    const Kind actual = controller->Parameters()[index].kind;
    if (actual != kind) {
        Warn(std::string(use) + ": parameter '" + std::string(name) + "' is a " + KindName(actual) +
             ", not a " + KindName(kind));
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = Parameter(name, Kind::Bool, "SetBool");
    // All kinds share one float array. Bools are stored as 1 or 0, and readers test only for zero
    // or not zero.
    if (i >= 0) values[i] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Parameter(name, Kind::Bool, "GetBool");
    return i >= 0 && values[i] != 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    const int i = Parameter(name, Kind::Float, "SetFloat");
    if (i >= 0) values[i] = value;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Parameter(name, Kind::Float, "GetFloat");
    return i >= 0 ? values[i] : 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
    const int i = Parameter(name, Kind::Trigger, "SetTrigger");
    if (i >= 0) values[i] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    const int i = Parameter(name, Kind::Trigger, "ResetTrigger");
    if (i >= 0) values[i] = 0;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const int i = Parameter(name, Kind::Trigger, "IsTriggerSet");
    return i >= 0 && values[i] != 0;
}

const std::string& Animator::CurrentStateName() const {
    return controller && current.state >= 0 ? controller->States()[current.state].name : NO_NAME;
}
const std::string& Animator::NextStateName() const {
    return controller && next.state >= 0 ? controller->States()[next.state].name : NO_NAME;
}

void Animator::Play(std::string_view state) {
    const int index = controller ? controller->FindState(state) : -1;
    if (index < 0) {
        Warn("Play: no state '" + std::string(state) + "'");
        return;
    }
    // The state is entered even if it is already playing, so Play on the current state restarts
    // it. An unknown name has returned above and leaves playback as it was.
    Enter(current, index);
    next = Playing{};
    ++playGeneration;
}

float Animator::ClipWeight(std::string_view clipName) const {
    if (!controller) return 0;
    float weight = 0;
    const auto& clips = controller->Clips();
    // Several entries may hold clips of the same name, so their weights are added up.
    for (size_t i = 0; i < clips.size() && i < clipWeights.size(); ++i)
        if (clips[i].clip->Name() == clipName) weight += clipWeights[i];
    return weight;
}

void Animator::RegisterEvent(std::string_view method, const Callback& callback) {
    if (!callback) {
        Warn("RegisterEvent('" + std::string(method) + "'): the callback is empty");
        return;
    }
    // Registering the same pair twice has no effect; otherwise the callback would run twice per
    // pass.
    for (const EventReceiver& r : receivers)
        if (r.method == method && r.callback == callback) return;
    receivers.push_back(EventReceiver{std::string(method), callback});
}

void Animator::UnregisterEvent(std::string_view method, const Callback& callback) {
    std::erase_if(receivers,
                  [&](const EventReceiver& r) { return r.method == method && r.callback == callback; });
}

void Animator::SetArm(IKGoal goal, std::string_view shoulder, std::string_view elbow, std::string_view hand) {
    // The enum value is the array index: LeftHand is 0 and RightHand is 1.
    Arm& arm = arms[static_cast<int>(goal)];
    arm.paths[0] = shoulder;
    arm.paths[1] = elbow;
    arm.paths[2] = hand;
    // Only the paths are stored here. The transforms are looked up at the next Bind, so the
    // children need not exist yet.
    bound = false;
}

void Animator::SetHead(std::string_view head) {
    headPath = head;
    bound = false;
}

void Animator::SetIKPosition(IKGoal goal, Vector3 position) {
    arms[static_cast<int>(goal)].position = position;
}
void Animator::SetIKRotation(IKGoal goal, Quaternion rotation) {
    // SolveArm blends towards this rotation, so it is kept at unit length.
    arms[static_cast<int>(goal)].rotation = rotation.Normalized();
}
void Animator::SetIKPositionWeight(IKGoal goal, float weight) {
    arms[static_cast<int>(goal)].positionWeight = Mathf::Clamp01(weight);
}
void Animator::SetIKRotationWeight(IKGoal goal, float weight) {
    arms[static_cast<int>(goal)].rotationWeight = Mathf::Clamp01(weight);
}
void Animator::SetLookAtPosition(Vector3 position) {
    lookAtPosition = position;
}
void Animator::SetLookAtWeight(float weight) {
    lookAtWeight = Mathf::Clamp01(weight);
}

// Binding.

int Animator::BindPath(const std::string& path) {
    // One path gets one binding, so a bone used by several clips and by IK has a single rest pose
    // and a single accumulator.
    for (size_t i = 0; i < bindings.size(); ++i)
        if (bindings[i].path == path) return static_cast<int>(i);
    Binding binding;
    binding.path = path;
    // An empty path means the animator's own object.
    Transform* transform = path.empty() ? &GetTransform() : GetTransform().Find(path);
    if (!transform) Warn("no child '" + path + "' to animate");
    binding.transform = transform;
    if (transform) {
        binding.restPosition = transform->LocalPosition();
        binding.restRotation = transform->LocalRotation();
    }
    // A binding is added even when the child was not found, because callers use the returned
    // index. Pose and the IK code skip entries without a transform.
    bindings.push_back(std::move(binding));
    return static_cast<int>(bindings.size()) - 1;
}

void Animator::Bind() {
    // A rebind keeps the rest pose of bones bound before, so a graph change does not freeze a pose.
    std::vector<Binding> old = std::move(bindings);
    bindings.clear();
    const auto bindKeepingRest = [&](const std::string& path) {
        // An old entry without a transform is not reused; BindPath then searches again and takes
        // its rest pose from what it finds.
        for (const Binding& b : old)
            if (b.path == path && b.transform) {
                // The path may already have been added during this rebind, for example when an IK
                // bone is also moved by a clip.
                for (size_t i = 0; i < bindings.size(); ++i)
                    if (bindings[i].path == path) return static_cast<int>(i);
                Binding copy = b;
                // Ownership depends on the new graph and bones, so it starts cleared and is worked
                // out again below.
                copy.ownsPosition = copy.ownsRotation = false;
                bindings.push_back(std::move(copy));
                return static_cast<int>(bindings.size()) - 1;
            }
        return BindPath(path);
    };
    if (controller) {
        // The graph's paths must go in first and in order, because trackPaths holds indices that
        // are used directly on bindings.
        for (const std::string& path : controller->Paths())
            bindKeepingRest(path);
        for (const auto& use : controller->Clips())
            for (size_t t = 0; t < use.trackPaths.size(); ++t) {
                const AnimationClip::Track& track = use.clip->Tracks()[t];
                Binding& b = bindings[use.trackPaths[t]];
                // A channel is owned if any clip in the graph moves it, even one that is not
                // playing. Pose then brings the bone back to rest when that clip fades out,
                // instead of leaving it where it was.
                b.ownsPosition = b.ownsPosition || track.MovesPosition();
                b.ownsRotation = b.ownsRotation || track.MovesRotation();
            }
    }
    for (Arm& arm : arms) {
        // An arm with no paths at all is switched off with -1. Once one path is set, all three are
        // bound, and an empty one stands for the animator's own object.
        const bool any = !arm.paths[0].empty() || !arm.paths[1].empty() || !arm.paths[2].empty();
        for (int i = 0; i < 3; ++i) {
            arm.bindings[i] = any ? bindKeepingRest(arm.paths[i]) : -1;
            // IK turns these bones relative to their current rotation. Pose must rewrite that
            // rotation every frame, or the turns would add up from frame to frame. The head below
            // is owned for the same reason.
            if (any && i < 2) bindings[arm.bindings[i]].ownsRotation = true;
        }
    }
    headBinding = headPath.empty() ? -1 : bindKeepingRest(headPath);
    if (headBinding >= 0) bindings[headBinding].ownsRotation = true;
    bound = true;
}

// Playback.

void Animator::Enter(Playing& playing, int state) {
    playing = Playing{};
    playing.state = state;
}

const float* Animator::ChildWeights(const AnimatorController::State& state) {
    // The buffer only grows. Every call overwrites it, so a caller has to finish with one state's
    // weights before asking for another's.
    if (childWeights.size() < state.motion.children.size()) childWeights.resize(state.motion.children.size());
    AnimatorController::ChildWeights(state.motion, values.data(), childWeights.data());
    return childWeights.data();
}

// The average of the child clips' lengths, by weight: 0.25 of a 1 s clip and 0.75 of a 2 s clip
// give 1.75 s. With no weight or almost no length it gives 1, which keeps the division in
// AdvanceState away from zero.
float Animator::MotionLength(const AnimatorController::State& state) {
    const float* weights = ChildWeights(state);
    float length = 0, weight = 0;
    for (size_t i = 0; i < state.motion.children.size(); ++i) {
        length += weights[i] * controller->Clips()[state.motion.children[i].clip].clip->Length();
        weight += weights[i];
    }
    return weight > 0 && length > 1e-4f ? length / weight : 1.0f;
}

// Finds the child whose clip events are fired, so blended clips with matching events do not both
// call them. A tie goes to the earlier child, and -1 means no child has weight.
int Animator::DominantChild(const AnimatorController::State& state) {
    const float* weights = ChildWeights(state);
    int best = -1;
    float bestWeight = 0;
    for (size_t i = 0; i < state.motion.children.size(); ++i) {
        if (weights[i] > bestWeight) {
            bestWeight = weights[i];
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool Animator::AdvanceState(Playing& playing, float deltaTime) {
    const AnimatorController::State& state = controller->States()[playing.state];
    // The step from previous to time is what FireEvents and ExitTimeReached test, so previous must
    // be saved before time moves on.
    playing.previous = playing.time;
    // Seconds become passes: 0.02 s at speed 1 through a 0.5 s motion adds 0.04. The sum is a
    // double so that small steps still count after many loops.
    playing.time += static_cast<double>(deltaTime) * state.speed * speed / MotionLength(state);
    const bool keepGoing = FireEvents(playing);
    playing.fresh = false;
    return keepGoing;
}

bool Animator::FireEvents(const Playing& playing) {
    const AnimatorController::State& state = controller->States()[playing.state];
    const int child = DominantChild(state);
    if (child < 0) return true;
    const ClipPtr clip = controller->Clips()[state.motion.children[child].clip].clip; // alive while we call
    const ObjectId self = Id();
    // Play and SetController change the generation, which shows after a callback whether this pass
    // still describes what is playing.
    const uint32_t generation = playGeneration;
    for (const AnimationClip::ClipEvent& event : clip->Events()) {
        const int passes = Passes(playing.previous, playing.time, event.time, state.loop, playing.fresh);
        // A long frame can cover several loops, and the event is then called once for each of
        // them.
        for (int pass = 0; pass < passes; ++pass) {
            bool heard = false;
            // By index: a callback may register more receivers.
            for (size_t r = 0; r < receivers.size(); ++r) {
                if (receivers[r].method != event.method) continue;
                heard = true;
                // The callback is copied because it may register or unregister receivers, which
                // can move or erase the stored one while it runs.
                const Callback callback = receivers[r].callback;
                callback();
                // The object is looked up first, since playGeneration cannot be read once the
                // object is gone.
                if (!Object::Find(self) || playGeneration != generation) return false;
            }
            if (!heard &&
                std::find(silentEvents.begin(), silentEvents.end(), event.method) == silentEvents.end()) {
                silentEvents.push_back(event.method);
                Warn("clip '" + clip->Name() + "' calls '" + event.method + "', which nothing registered");
            }
        }
    }
    return true;
}

bool Animator::ConditionsHold(const AnimatorController::Transition& transition) const {
    using Mode = AnimatorController::ConditionMode;
    // Every condition has to hold, and an empty list counts as holding; callers decide what a
    // transition without conditions means.
    for (const AnimatorController::Condition& c : transition.conditions) {
        const float v = values[c.parameter];
        switch (c.mode) {
        case Mode::BoolEquals:
            if ((v != 0) != (c.threshold != 0)) return false;
            break;
        case Mode::Greater:
            // The comparisons are strict: a value equal to the threshold passes neither Greater
            // nor Less.
            if (!(v > c.threshold)) return false;
            break;
        case Mode::Less:
            if (!(v < c.threshold)) return false;
            break;
        case Mode::Trigger:
            if (v == 0) return false;
            break;
        }
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorController::Transition& transition) const {
    // Without an exit time, the conditions alone decide. A transition with neither is not taken,
    // or it would leave its state at once.
    if (!transition.hasExitTime) return !transition.conditions.empty();
    const double exit = transition.exitTime;
    // A state that does not loop keeps counting, so once the exit time is passed, conditions that
    // come true later are answered at once.
    if (!controller->States()[current.state].loop) return current.time >= exit;
    // A looping state leaves when it passes its exit time, or that point of a later loop: conditions
    // that come true mid-loop wait for the next pass.
    if (current.previous < exit && current.time >= exit) return true;
    // Only the fraction matters for later loops. With an exit time of 0.75, a step from 1.7 to 1.8
    // passes 1.75 and counts; a step from 1.8 to 1.9 does not.
    const float within = static_cast<float>(exit - std::floor(exit));
    return current.time >= exit && Passes(current.previous, current.time, within, true, current.fresh) > 0;
}

void Animator::StartTransition(const AnimatorController::Transition& transition) {
    // Triggers are used up only by the transition that is taken. One that fails on another
    // condition leaves them set for a later frame.
    for (const AnimatorController::Condition& c : transition.conditions)
        if (c.mode == AnimatorController::ConditionMode::Trigger) values[c.parameter] = 0;
    if (next.state >= 0) current = next; // an interrupted blend settles on where it was going
    next = Playing{};
    // Without a duration this is a cut: the target becomes current directly, and next stays empty.
    if (transition.duration <= 0) {
        Enter(current, transition.to);
        return;
    }
    Enter(next, transition.to);
    // Blend time adds up deltaTime as it is, so neither the state's speed nor the animator's
    // changes how long a blend lasts.
    blendElapsed = 0;
    blendDuration = transition.duration;
}

// Takes at most one transition per call, the first in list order that qualifies, with those from
// any state tried before those of the current state.
void Animator::CheckTransitions() {
    for (const AnimatorController::Transition& t : controller->Transitions()) {
        if (t.from != AnimatorController::ANY_STATE) continue;
        // During a blend the state being entered is the one compared. Otherwise a condition that
        // stays true would start the same blend again each frame.
        const int target = next.state >= 0 ? next.state : current.state;
        if (t.to == target && !t.canTransitionToSelf) continue;
        if (t.conditions.empty() || !ConditionsHold(t)) continue;
        StartTransition(t);
        return;
    }
    // A running blend can be interrupted only by a transition from any state, so the current
    // state's own transitions wait until it ends.
    if (next.state >= 0) return;
    for (const AnimatorController::Transition& t : controller->Transitions()) {
        if (t.from != current.state) continue;
        if (!ExitTimeReached(t) || !ConditionsHold(t)) continue;
        StartTransition(t);
        return;
    }
}

void Animator::Advance(float deltaTime) {
    if (!bound) Bind();
    if (controller && !controller->States().empty()) {
        if (current.state < 0) Enter(current, controller->DefaultState());
        const ObjectId self = Id();
        bool settled = AdvanceState(current, deltaTime);
        if (!Object::Find(self)) return;
        // If a callback restarted playback, the remaining steps are skipped, since they belong to
        // the old state. Pose still runs and shows the new one.
        if (settled && next.state >= 0) {
            settled = AdvanceState(next, deltaTime);
            if (!Object::Find(self)) return;
            blendElapsed += deltaTime;
            if (settled && blendElapsed >= blendDuration) {
                // The whole record moves over, time included, so the new state plays on from where
                // the blend brought it.
                current = next;
                next = Playing{};
            }
        }
        if (settled) CheckTransitions();
    }
    Pose();
}

// Posing.

void Animator::AddPose(const Playing& playing, float weight) {
    // This also covers the call for next when no blend is running.
    if (playing.state < 0 || weight <= 0) return;
    const AnimatorController::State& state = controller->States()[playing.state];
    const double whole = std::floor(playing.time);
    const float* weights = ChildWeights(state);
    // A loop uses the fraction of its time, so 2.5 samples at 0.5; other states stop at 1 and hold
    // the last pose. The whole loops are taken off before the cast to float, to keep precision.
    const float t = state.loop ? static_cast<float>(playing.time - whole)
                               : Mathf::Clamp01(static_cast<float>(playing.time));
    for (size_t i = 0; i < state.motion.children.size(); ++i) {
        // The state's share times the child's share: a state at 0.75 with a child at 0.4 adds 0.3
        // of that clip.
        const float w = weight * weights[i];
        if (w <= 0) continue;
        const auto& use = controller->Clips()[state.motion.children[i].clip];
        clipWeights[state.motion.children[i].clip] += w;
        const auto& tracks = use.clip->Tracks();
        for (size_t k = 0; k < tracks.size(); ++k) {
            Binding& b = bindings[use.trackPaths[k]];
            Vector3 position = b.restPosition;
            Quaternion rotation = b.restRotation;
            tracks[k].Sample(t, position, rotation);
            if (tracks[k].MovesPosition()) {
                b.position += position * w;
                b.positionWeight += w;
            }
            if (tracks[k].MovesRotation()) {
                // A quaternion and its negative are the same rotation, but in a sum they would
                // cancel out. Turning each sample to the rest rotation's side lets them add up.
                if (Quaternion::Dot(rotation, b.restRotation) < 0)
                    rotation = Quaternion{-rotation.x, -rotation.y, -rotation.z, -rotation.w};
                b.rotation = Quaternion{b.rotation.x + rotation.x * w, b.rotation.y + rotation.y * w,
                                        b.rotation.z + rotation.z * w, b.rotation.w + rotation.w * w};
                b.rotationWeight += w;
            }
        }
    }
}

void Animator::Pose() {
    for (Binding& b : bindings) {
        b.position = Vector3::Zero();
        // All zeros rather than identity, because this is a running sum and identity would count
        // as an extra sample.
        b.rotation = Quaternion{0, 0, 0, 0};
        b.positionWeight = b.rotationWeight = 0;
    }
    std::fill(clipWeights.begin(), clipWeights.end(), 0.0f);
    if (controller && current.state >= 0) {
        const float blend =
            next.state >= 0 && blendDuration > 0 ? Mathf::Clamp01(blendElapsed / blendDuration) : 0;
        AddPose(current, 1 - blend);
        AddPose(next, blend);
    }
    for (Binding& b : bindings) {
        Transform* transform = b.transform.Get();
        if (!transform) continue;
        if (b.ownsPosition) {
            // The rest pose fills up whatever weight the clips leave: at 0.3 it adds 0.7, and at 0
            // the bone is at rest. If the weights add up to more than 1, rest is 0 and the
            // division evens them out.
            const float rest = Mathf::Max(0.0f, 1 - b.positionWeight);
            const Vector3 position = (b.position + b.restPosition * rest) / (b.positionWeight + rest);
            if (!(position == transform->LocalPosition())) transform->SetLocalPosition(position);
        }
        if (b.ownsRotation) {
            const float rest = Mathf::Max(0.0f, 1 - b.rotationWeight);
            const Quaternion& r = b.restRotation;
            const Quaternion sum{b.rotation.x + r.x * rest, b.rotation.y + r.y * rest,
                                 b.rotation.z + r.z * rest, b.rotation.w + r.w * rest};
            // A weighted sum of unit quaternions is generally shorter than 1, so it is normalised
            // to be a rotation again.
            const Quaternion rotation = sum.Normalized();
            if (rotation != transform->LocalRotation()) transform->SetLocalRotation(rotation);
        }
    }
}

// IK.

void Animator::SolveArm(const Arm& arm) {
    // An arm that was not set up has no bindings to index.
    if (arm.bindings[0] < 0) return;
    Transform* shoulder = bindings[arm.bindings[0]].transform.Get();
    Transform* elbow = bindings[arm.bindings[1]].transform.Get();
    Transform* hand = bindings[arm.bindings[2]].transform.Get();
    if (!shoulder || !elbow || !hand) return;
    if (arm.positionWeight > 0) {
        const Vector3 a = shoulder->Position();
        const Vector3 b = elbow->Position();
        const Vector3 c = hand->Position();
        // The weight moves the target, not the result: at 0.5 the arm reaches for the point
        // halfway between the posed hand and the goal.
        const Vector3 goal = Vector3::Lerp(c, arm.position, arm.positionWeight);
        const float upper = Vector3::Distance(a, b);
        const float lower = Vector3::Distance(b, c);
        // A bone without length has no direction and would put a zero under the cosine below. The
        // reach keeps a small margin at both ends: bones of 0.3 and 0.25 can span 0.0501 to
        // 0.5499.
        if (upper > 1e-5f && lower > 1e-5f) {
            // Bend the elbow so the hand lies as far from the shoulder as the goal (within reach).
            const float reach = Mathf::Clamp(Vector3::Distance(a, goal), Mathf::Abs(upper - lower) + 1e-4f,
                                             upper + lower - 1e-4f);
            const Vector3 toShoulder = (a - b).Normalized();
            const Vector3 toHand = (c - b).Normalized();
            Vector3 axis = Vector3::Cross(toHand, toShoulder);
            if (axis.SqrMagnitude() < 1e-10f) {
                // A straight arm: bend it about any axis across it, preferring the shoulder's own x.
                axis = Vector3::Cross(toHand, shoulder->Right());
                if (axis.SqrMagnitude() < 1e-10f) axis = Vector3::Cross(toHand, shoulder->Up());
                // The second cross product leaves the part of the shoulder's own axis that is
                // square to the arm.
                axis = Vector3::Cross(axis, toHand);
            }
            axis = axis.Normalized();
            const float now = Vector3::Angle(toShoulder, toHand);
            // The law of cosines gives the elbow angle for the wanted reach: two bones of 0.3 with
            // a reach of 0.3 give 0.5, which is 60 degrees.
            const float cosWanted = (upper * upper + lower * lower - reach * reach) / (2 * upper * lower);
            const float wanted = std::acos(Mathf::Clamp(cosWanted, -1.0f, 1.0f)) * Mathf::Rad2Deg;
            // A positive angle about this axis turns the forearm towards the shoulder. A straight
            // arm at 180 degrees that needs 60 is closed by 120, and a negative difference opens
            // it.
            elbow->SetRotation(Quaternion::AngleAxis(now - wanted, axis) * elbow->Rotation());
            // Swing the whole arm so the hand points at the goal.
            const Vector3 handNow = hand->Position();
            // The elbow comes first because it sets the distance, which the swing about the
            // shoulder then keeps. A hand or goal on the shoulder gives no direction to turn to.
            if ((handNow - a).SqrMagnitude() > 1e-10f && (goal - a).SqrMagnitude() > 1e-10f)
                shoulder->SetRotation(Quaternion::FromToRotation(handNow - a, goal - a) *
                                      shoulder->Rotation());
        }
    }
    // Done last, because turning the shoulder and elbow also turns the hand below them.
    if (arm.rotationWeight > 0)
        hand->SetRotation(Quaternion::Slerp(hand->Rotation(), arm.rotation, arm.rotationWeight));
}

void Animator::ApplyIK() {
    // Bones may have been set since Advance ran, so the bindings are checked again.
    if (!bound) Bind();
    for (const Arm& arm : arms)
        SolveArm(arm);
    if (headBinding >= 0 && lookAtWeight > 0) {
        Transform* head = bindings[headBinding].transform.Get();
        if (!head) return;
        const Vector3 toGoal = lookAtPosition - head->Position();
        // A goal at the head itself gives no direction to look in.
        if (toGoal.SqrMagnitude() < 1e-10f) return;
        const Quaternion turn = Quaternion::FromToRotation(head->Forward(), toGoal);
        // Starting from identity takes only part of the turn: a goal 60 degrees aside with weight
        // 0.5 turns the head by 30. The turn is in world space, so it multiplies from the left.
        head->SetRotation(Quaternion::Slerp(Quaternion::Identity(), turn, lookAtWeight) * head->Rotation());
    }
}

} // namespace platform
