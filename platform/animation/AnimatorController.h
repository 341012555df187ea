#pragma once
// AnimatorController: a state graph authored in code and shared, read-only, by the animators that play
// it. It declares the parameters (bool, float, trigger), the states (a clip or a 1D/2D blend of clips
// by float parameters, with a speed and a loop flag) and the transitions between them (conditions on
// parameters, an optional exit time, a blend duration), including transitions from any state.
// The first state added is the default one. Misuse (unknown names, wrong kinds) is logged and ignored.
#include "platform/animation/AnimationClip.h"
#include "platform/math/Vector2.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AnimatorController {
public:
    static constexpr int ANY_STATE = -1;

    enum class ParameterKind : uint8_t { Bool, Float, Trigger };
    struct Parameter {
        std::string name;
        ParameterKind kind;
        float defaultValue; // bools and triggers: 0 or 1
    };

    enum class ConditionMode : uint8_t {
        BoolEquals, // the bool equals threshold != 0
        Greater,    // the float is above threshold
        Less,       // the float is below threshold
        Trigger,    // the trigger is set; taking the transition resets it
    };
    struct Condition {
        int parameter;
        ConditionMode mode;
        float threshold;
    };

    // One clip, or a blend of clips weighted by one (x) or two (x, y) float parameters.
    struct Motion {
        enum class Kind : uint8_t { Clip, Blend1D, Blend2D };
        struct Child {
            int clip;         // index into Clips()
            Vector2 position; // 1D: x is the threshold
        };
        Kind kind = Kind::Clip;
        int parameterX = -1;
        int parameterY = -1;
        std::vector<Child> children; // 1D: sorted by threshold
    };
    struct State {
        std::string name;
        Motion motion;
        float speed = 1;  // multiplies playback; 0 holds the pose
        bool loop = true; // a clip that does not loop holds its last pose
    };
    // A transition needs an exit time or a condition; one with neither is never taken. Transitions
    // from any state test their conditions only.
    struct Transition {
        int from = ANY_STATE;
        int to = 0;
        std::vector<Condition> conditions; // all must hold
        bool hasExitTime = false;
        float exitTime = 1; // normalised time of the source state (each loop for looping states)
        float duration = 0; // seconds of blending into the destination
        bool canTransitionToSelf = false; // any-state transitions only
    };
    // A clip as this graph uses it: which of Paths() each of its tracks moves.
    struct ClipUse {
        ClipPtr clip;
        std::vector<int> trackPaths;
    };
    struct BlendChild {
        ClipPtr clip;
        Vector2 position; // 1D: x is the threshold
    };

    // Chains the parts of one transition; it stays valid while the graph is being built.
    class TransitionBuilder {
    public:
        TransitionBuilder& WhenBool(std::string_view parameter, bool value);
        TransitionBuilder& WhenGreater(std::string_view parameter, float threshold);
        TransitionBuilder& WhenLess(std::string_view parameter, float threshold);
        TransitionBuilder& WhenTrigger(std::string_view parameter);
        TransitionBuilder& ExitTime(float normalisedTime);
        TransitionBuilder& Blend(float seconds);
        TransitionBuilder& ToSelf(bool allowed = true);

    private:
        friend class AnimatorController;
        TransitionBuilder(AnimatorController& graph, int index) : graph(&graph), index(index) {}
        TransitionBuilder& Add(std::string_view parameter, ConditionMode mode, float threshold);
        AnimatorController* graph;
        int index; // -1 for a transition that was refused
    };

    explicit AnimatorController(std::string name = "Animator");
    const std::string& Name() const { return name; }

    // Parameters; a repeated name is refused (returns the existing one's index).
    int AddBool(std::string_view parameter, bool defaultValue = false);
    int AddFloat(std::string_view parameter, float defaultValue = 0);
    int AddTrigger(std::string_view parameter);

    // States; a repeated name is refused (returns -1).
    int AddState(std::string_view state, ClipPtr clip, float speed = 1, bool loop = true);
    int AddBlend1D(std::string_view state, std::string_view parameter,
                   std::initializer_list<BlendChild> clips, float speed = 1, bool loop = true);
    int AddBlend2D(std::string_view state, std::string_view parameterX, std::string_view parameterY,
                   std::initializer_list<BlendChild> clips, float speed = 1, bool loop = true);
    void SetDefaultState(std::string_view state);

    TransitionBuilder AddTransition(std::string_view from, std::string_view to);
    TransitionBuilder AddAnyStateTransition(std::string_view to);

    // Reading.
    int FindParameter(std::string_view parameter) const; // -1 when none
    int FindState(std::string_view state) const;         // -1 when none
    int DefaultState() const { return defaultState; }
    const std::vector<Parameter>& Parameters() const { return parameters; }
    const std::vector<State>& States() const { return states; }
    const std::vector<Transition>& Transitions() const { return transitions; }
    const std::vector<ClipUse>& Clips() const { return clips; }
    const std::vector<std::string>& Paths() const { return paths; } // every child path a clip moves

    // The weight of each child of a motion for the given parameter values (they sum to 1).
    static float ChildWeight(const Motion& motion, size_t child, const float* parameterValues);
    // Every child's weight at once into out (motion.children.size() of them).
    static void ChildWeights(const Motion& motion, const float* parameterValues, float* out);
    static float Influence2D(const Motion& motion, size_t child, Vector2 point);
    size_t MostChildren() const; // the largest number of children of any state's motion

private:
    int AddParameter(std::string_view parameter, ParameterKind kind, float defaultValue);
    int AddMotionState(std::string_view state, Motion motion, float speed, bool loop);
    int UseClip(const ClipPtr& clip);
    int UsePath(const std::string& path);
    TransitionBuilder MakeTransition(int from, std::string_view to, std::string_view fromName);

    std::string name;
    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::vector<ClipUse> clips;
    std::vector<std::string> paths;
    int defaultState = -1;
};

} // namespace platform
