/*
 * Builds a state graph and works out how strongly each clip of a blend counts. Names are resolved
 * to indices as each part is added, so parameters have to exist before the blend states and
 * conditions that use them, and states before the transitions between them. Adding a state also
 * records its clips and the paths their tracks move, without duplicates. A refused name or kind
 * logs a warning and yields an existing index, -1 or an inert builder. The weight functions are
 * static: they need only a motion and an array of values indexed like the parameters.
 */
#include "platform/animation/AnimatorController.h"

#include "platform/core/Log.h"
#include "platform/math/Mathf.h"

#include <algorithm>

namespace platform {

AnimatorController::AnimatorController(std::string graphName) : name(std::move(graphName)) {}

// Common end of the typed Add methods. On a repeat the existing index comes back even if the kind
// differs, and the first kind and default stay; a blend or condition that needs the other kind is
// then refused when it is added.
int AnimatorController::AddParameter(std::string_view parameter, ParameterKind kind, float defaultValue) {
    const int existing = FindParameter(parameter);
    if (existing >= 0) {
        Log::Warning("AnimatorController '" + name + "': parameter '" + std::string(parameter) +
                     "' is declared twice; the first one stays");
        return existing;
    }
    // Parameters are only ever appended, so the indices kept in motions and conditions stay
    // correct.
    parameters.push_back(Parameter{std::string(parameter), kind, defaultValue});
    return static_cast<int>(parameters.size()) - 1;
}

int AnimatorController::AddBool(std::string_view parameter, bool defaultValue) {
    return AddParameter(parameter, ParameterKind::Bool, defaultValue ? 1.0f : 0.0f);
}
int AnimatorController::AddFloat(std::string_view parameter, float defaultValue) {
    return AddParameter(parameter, ParameterKind::Float, defaultValue);
}
int AnimatorController::AddTrigger(std::string_view parameter) {
    return AddParameter(parameter, ParameterKind::Trigger, 0);
}

int AnimatorController::FindParameter(std::string_view parameter) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameter) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view state) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

// Returns the index of an equal path or appends a new one. If one clip moves "A" and "A/B" and the
// next moves "A/B" and "C", the list holds three paths and the clips refer to 0, 1 and 1, 2.
int AnimatorController::UsePath(const std::string& path) {
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == path) return static_cast<int>(i);
    paths.push_back(path);
    return static_cast<int>(paths.size()) - 1;
}

// Looks the clip up by comparing ClipPtr values, so states that use the same one share an entry.
// The clip is dereferenced below, so callers check it for null first.
int AnimatorController::UseClip(const ClipPtr& clip) {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].clip == clip) return static_cast<int>(i);
    ClipUse use{clip, {}};
    // One path index per track, in track order, so trackPaths[t] belongs to track t of the clip.
    for (const AnimationClip::Track& track : clip->Tracks())
        use.trackPaths.push_back(UsePath(track.path));
    clips.push_back(std::move(use));
    return static_cast<int>(clips.size()) - 1;
}

int AnimatorController::AddMotionState(std::string_view state, Motion motion, float speed, bool loop) {
    if (FindState(state) >= 0) {
        Log::Warning("AnimatorController '" + name + "': state '" + std::string(state) +
                     "' is added twice; the first one stays");
        return -1;
    }
    states.push_back(State{std::string(state), std::move(motion), speed, loop});
    // No default exists only until the first state is added, so index 0 is the state just
    // appended.
    if (defaultState < 0) defaultState = 0;
    return static_cast<int>(states.size()) - 1;
}

// A null clip still adds the state, with a motion that has no children, so transitions can name
// it. ChildWeight gives 0 for such a motion.
int AnimatorController::AddState(std::string_view state, ClipPtr clip, float speed, bool loop) {
    Motion motion;
    if (clip)
        motion.children.push_back(Motion::Child{UseClip(clip), {}});
    else
        Log::Warning("AnimatorController '" + name + "': state '" + std::string(state) +
                     "' has no clip; it poses nothing");
    return AddMotionState(state, std::move(motion), speed, loop);
}

int AnimatorController::AddBlend1D(std::string_view state, std::string_view parameter,
                                   std::initializer_list<BlendChild> children, float speed, bool loop) {
    Motion motion;
    motion.kind = Motion::Kind::Blend1D;
    motion.parameterX = FindParameter(parameter);
    // The sign is tested first because -1 must not be used as an index. Refusing here, before
    // UseClip runs, leaves the clip and path lists untouched.
    if (motion.parameterX < 0 || parameters[motion.parameterX].kind != ParameterKind::Float) {
        Log::Warning("AnimatorController '" + name + "': blend state '" + std::string(state) +
                     "' needs a float parameter '" + std::string(parameter) + "'; refused");
        return -1;
    }
    // A child without a clip is left out silently, so the blend can end up with fewer children
    // than were listed, or none.
    for (const BlendChild& child : children)
        if (child.clip) motion.children.push_back(Motion::Child{UseClip(child.clip), child.position});
    // ChildWeight looks for the pair of neighbours around the value, which works only on ascending
    // thresholds. The stable sort keeps children with equal thresholds in the order they were
    // given.
    std::stable_sort(
        motion.children.begin(), motion.children.end(),
        [](const Motion::Child& a, const Motion::Child& b) { return a.position.x < b.position.x; });
    return AddMotionState(state, std::move(motion), speed, loop);
}

int AnimatorController::AddBlend2D(std::string_view state, std::string_view parameterX,
                                   std::string_view parameterY, std::initializer_list<BlendChild> children,
                                   float speed, bool loop) {
    Motion motion;
    motion.kind = Motion::Kind::Blend2D;
    motion.parameterX = FindParameter(parameterX);
    motion.parameterY = FindParameter(parameterY);
    // Both axes have to name a float parameter; the same one may serve for both.
    for (int p : {motion.parameterX, motion.parameterY}) {
        if (p < 0 || parameters[p].kind != ParameterKind::Float) {
            Log::Warning("AnimatorController '" + name + "': blend state '" + std::string(state) +
                         "' needs float parameters '" + std::string(parameterX) + "' and '" +
                         std::string(parameterY) + "'; refused");
            return -1;
        }
    }
    // No sort is needed: Influence2D compares a child with each of the others, so the order
    // matters only where the weights fall back to child 0.
    for (const BlendChild& child : children)
        if (child.clip) motion.children.push_back(Motion::Child{UseClip(child.clip), child.position});
    return AddMotionState(state, std::move(motion), speed, loop);
}

void AnimatorController::SetDefaultState(std::string_view state) {
    const int index = FindState(state);
    if (index < 0) {
        Log::Warning("AnimatorController '" + name + "': no state '" + std::string(state) +
                     "' to start in; the default stays");
        return;
    }
    defaultState = index;
}

// Expects from to be a checked state index or ANY_STATE; fromName serves only the warning. A
// refused transition still returns a builder, with index -1, so the calls chained to it do
// nothing.
AnimatorController::TransitionBuilder AnimatorController::MakeTransition(int from, std::string_view to,
                                                                         std::string_view fromName) {
    const int target = FindState(to);
    if (target < 0) {
        Log::Warning("AnimatorController '" + name + "': transition from '" + std::string(fromName) +
                     "' to unknown state '" + std::string(to) + "'; refused");
        return TransitionBuilder(*this, -1);
    }
    Transition transition;
    transition.from = from;
    transition.to = target;
    transitions.push_back(std::move(transition));
    // The builder keeps an index, not a reference, because a later push_back may move the
    // elements.
    return TransitionBuilder(*this, static_cast<int>(transitions.size()) - 1);
}

AnimatorController::TransitionBuilder AnimatorController::AddTransition(std::string_view from,
                                                                        std::string_view to) {
    const int source = FindState(from);
    // This check has to come before MakeTransition: FindState's -1 equals ANY_STATE, so an unknown
    // source would otherwise become a transition from any state.
    if (source < 0) {
        Log::Warning("AnimatorController '" + name + "': transition from unknown state '" +
                     std::string(from) + "'; refused");
        return TransitionBuilder(*this, -1);
    }
    return MakeTransition(source, to, from);
}

AnimatorController::TransitionBuilder AnimatorController::AddAnyStateTransition(std::string_view to) {
    return MakeTransition(ANY_STATE, to, "any state");
}

AnimatorController::TransitionBuilder&
AnimatorController::TransitionBuilder::Add(std::string_view parameter, ConditionMode mode, float threshold) {
    if (index < 0) return *this;
    const int p = graph->FindParameter(parameter);
    // Each mode fits one kind of parameter; Greater and Less both end at Float.
    const ParameterKind wanted = mode == ConditionMode::BoolEquals ? ParameterKind::Bool
                                 : mode == ConditionMode::Trigger  ? ParameterKind::Trigger
                                                                   : ParameterKind::Float;
    if (p < 0 || graph->parameters[p].kind != wanted) {
        // Indexed by ParameterKind, so the names have to follow the order of that enum.
        static const char* const KIND_NAMES[] = {"bool", "float", "trigger"};
        Log::Warning("AnimatorController '" + graph->name + "': a condition needs a " +
                     KIND_NAMES[static_cast<int>(wanted)] + " parameter '" + std::string(parameter) +
                     "'; the transition is dropped");
        // The whole transition goes, not just the condition, since with one condition fewer it
        // could be taken when it should not be. Index -1 then makes the rest of the chain do
        // nothing.
        graph->transitions.erase(graph->transitions.begin() + index);
        index = -1;
        return *this;
    }
    graph->transitions[index].conditions.push_back(Condition{p, mode, threshold});
    return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::WhenBool(std::string_view p,
                                                                                       bool value) {
    return Add(p, ConditionMode::BoolEquals, value ? 1.0f : 0.0f);
}
AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::WhenGreater(std::string_view p,
                                                                                          float threshold) {
    return Add(p, ConditionMode::Greater, threshold);
}
AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::WhenLess(std::string_view p,
                                                                                       float threshold) {
    return Add(p, ConditionMode::Less, threshold);
}
AnimatorController::TransitionBuilder&
AnimatorController::TransitionBuilder::WhenTrigger(std::string_view p) {
    return Add(p, ConditionMode::Trigger, 1);
}
AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::ExitTime(float normalisedTime) {
    if (index < 0) return *this;
    graph->transitions[index].hasExitTime = true;
    graph->transitions[index].exitTime = normalisedTime < 0 ? 0 : normalisedTime;
    return *this;
}
AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::Blend(float seconds) {
    // A negative duration becomes 0, and so does NaN, for which the comparison is false.
    if (index >= 0) graph->transitions[index].duration = seconds > 0 ? seconds : 0;
    return *this;
}
AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::ToSelf(bool allowed) {
    if (index >= 0) graph->transitions[index].canTransitionToSelf = allowed;
    return *this;
}

// An array of this size can take the output of ChildWeights for any state of the graph; it is 0
// without states.
size_t AnimatorController::MostChildren() const {
    size_t most = 0;
    for (const State& state : states)
        most = std::max(most, state.motion.children.size());
    return most;
}

// A 2D child's influence at point p: it falls off towards every other child (gradient bands), 1 on the
// child itself.
float AnimatorController::Influence2D(const Motion& motion, size_t i, Vector2 p) {
    const Vector2 pi = motion.children[i].position;
    float h = 1;
    for (size_t j = 0; j < motion.children.size(); ++j) {
        if (j == i) continue;
        const Vector2 d = motion.children[j].position - pi;
        const float len2 = d.SqrMagnitude();
        // Children at the same position would divide by zero. Skipping the pair leaves them with
        // equal influence, so they share the weight.
        if (len2 <= 0) continue;
        const Vector2 v = p - pi;
        // The quotient is how far p lies along the line from child i to child j: 0 at i, 1 at j.
        // The minimum lets the most limiting neighbour decide. With children at (0,0), (2,0) and
        // (0,2) and p at (0.5,0.5), the influences are 0.75, 0.25 and 0.25, which normalise to
        // 0.6, 0.2 and 0.2.
        h = Mathf::Min(h, Mathf::Clamp01(1.0f - (v.x * d.x + v.y * d.y) / len2));
    }
    return h;
}

// Calling ChildWeight for each child of a 2D blend would compute all influences again each time,
// so that case is done here in two passes: gather and sum, then divide. Both have to give the same
// weights, so change them together.
void AnimatorController::ChildWeights(const Motion& motion, const float* values, float* out) {
    const size_t n = motion.children.size();
    if (motion.kind != Motion::Kind::Blend2D || n < 2) {
        for (size_t i = 0; i < n; ++i)
            out[i] = ChildWeight(motion, i, values);
        return;
    }
    // As ChildWeight, with each influence worked out once.
    const Vector2 p{values[motion.parameterX], values[motion.parameterY]};
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        out[i] = Influence2D(motion, i, p);
        sum += out[i];
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = sum > 0 ? out[i] / sum : (i == 0 ? 1.0f : 0.0f);
}

float AnimatorController::ChildWeight(const Motion& motion, size_t child, const float* values) {
    const size_t n = motion.children.size();
    if (child >= n) return 0;
    // These cases need no parameter, so values is not read and parameterX may still be -1.
    if (motion.kind == Motion::Kind::Clip || n == 1) return child == 0 ? 1.0f : 0.0f;
    if (motion.kind == Motion::Kind::Blend1D) {
        const float x = values[motion.parameterX];
        const auto threshold = [&](size_t i) { return motion.children[i].position.x; };
        // Outside the range the end child takes all the weight. It also ensures that the search
        // below starts above the first threshold and stops before the last, so k + 1 is a valid
        // child.
        if (x <= threshold(0)) return child == 0 ? 1.0f : 0.0f;
        if (x >= threshold(n - 1)) return child == n - 1 ? 1.0f : 0.0f;
        size_t k = 0;
        // Finds the last threshold below x. With thresholds 0, 2 and 6 and x = 3, k stops at 1,
        // the span is 4 and f is 0.25, so child 1 gets 0.75, child 2 gets 0.25 and child 0 gets
        // nothing.
        while (k + 1 < n && threshold(k + 1) < x)
            ++k;
        const float span = threshold(k + 1) - threshold(k);
        const float f = span > 0 ? (x - threshold(k)) / span : 1.0f;
        if (child == k) return 1.0f - f;
        if (child == k + 1) return f;
        return 0;
    }
    // 2D: each child's influence falls off towards every other child (gradient bands), normalised.
    const Vector2 p{values[motion.parameterX], values[motion.parameterY]};
    float sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += Influence2D(motion, i, p);
    // With no influence anywhere, child 0 takes the full weight, which avoids dividing by zero and
    // keeps the sum at 1.
    if (sum <= 0) return child == 0 ? 1.0f : 0.0f;
    return Influence2D(motion, child, p) / sum;
}

} // namespace platform
