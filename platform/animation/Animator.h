#pragma once
// Animator: plays an AnimatorController on its object. It holds the parameter values, the state being
// played (and the one being blended into), poses the child transforms the graph's clips name, calls
// the callbacks behaviours registered for clip events, and applies hand IK goals and a look-at after
// the behaviours' OnIK. The animator owns the local position and rotation channels its clips move and
// the rotations of its IK bones: it writes them every frame, from the clips or else from the pose the
// children had when it first bound them.
// Once bound (first frame after the graph or bones are set), a frame allocates nothing.
#include "platform/animation/AnimatorController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Delegate.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class IKGoal : uint8_t { LeftHand, RightHand };

class Animator : public Behaviour {
public:
    Animator() = default;
    Animator(const Animator& other) = default;

    // The graph to play; it restarts in the graph's default state with its default parameter values.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller.get(); }

    // Parameters by name (unknown names and wrong kinds are logged and ignored; reads give 0/false).
    // A trigger stays set until a transition that tests it is taken, or it is reset.
    void SetBool(std::string_view parameter, bool value);
    bool GetBool(std::string_view parameter) const;
    void SetFloat(std::string_view parameter, float value);
    float GetFloat(std::string_view parameter) const;
    void SetTrigger(std::string_view parameter);
    void ResetTrigger(std::string_view parameter);
    bool IsTriggerSet(std::string_view parameter) const;

    // Playback.
    const std::string& CurrentStateName() const; // "" with no graph
    // Normalised time of the current state: 0 at its start, 1 after one pass, 2.5 half-way through
    // its third loop; a state that does not loop keeps counting past 1 while it holds its last pose.
    float NormalizedTime() const { return static_cast<float>(current.time); }
    bool IsInTransition() const { return next.state >= 0; }
    const std::string& NextStateName() const; // "" when not in a transition
    void Play(std::string_view state);        // jumps to the state's start, ending any transition
    float speed = 1;                          // multiplies every state's speed
    // The weight a clip has in the pose written this frame (states and blends together; sums to 1).
    float ClipWeight(std::string_view clipName) const;

    // Clip events: a clip event calls every callback registered under its method name, once per pass
    // of its time. A callback whose target is gone is skipped quietly.
    void RegisterEvent(std::string_view method, const Callback& callback);
    void UnregisterEvent(std::string_view method, const Callback& callback);

    // IK bones, by path from this object; the bones are rotated, never moved.
    void SetArm(IKGoal goal, std::string_view shoulder, std::string_view elbow, std::string_view hand);
    void SetHead(std::string_view head);
    // IK goals in world space, set by behaviours in OnIK; weights in [0, 1] (0 leaves the pose alone).
    // Goals and weights keep their values until they are set again.
    void SetIKPosition(IKGoal goal, Vector3 position);
    void SetIKRotation(IKGoal goal, Quaternion rotation);
    void SetIKPositionWeight(IKGoal goal, float weight);
    void SetIKRotationWeight(IKGoal goal, float weight);
    void SetLookAtPosition(Vector3 position);
    void SetLookAtWeight(float weight);

    // Run by the animation system in its phases.
    void Advance(float deltaTime);
    void ApplyIK();

private:
    struct Binding {
        std::string path;
        Ref<Transform> transform;
        Vector3 restPosition;
        Quaternion restRotation;
        bool ownsPosition = false;
        bool ownsRotation = false;
        // This frame's accumulation.
        Vector3 position;
        Quaternion rotation{0, 0, 0, 0};
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    struct Playing {
        int state = -1;
        double time = 0;     // normalised, counting loops
        double previous = 0; // before this frame's advance
        bool fresh = true;   // not yet advanced: its time 0 still lies ahead
    };
    struct EventReceiver {
        std::string method;
        Callback callback;
    };
    struct Arm {
        std::string paths[3]; // shoulder, elbow, hand
        int bindings[3] = {-1, -1, -1};
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0;
        float rotationWeight = 0;
    };

    int Parameter(std::string_view name, AnimatorController::ParameterKind kind, const char* use) const;
    void Bind();
    int BindPath(const std::string& path);
    void Enter(Playing& playing, int state);
    bool AdvanceState(Playing& playing, float deltaTime); // false when an event callback ended this pass
    bool FireEvents(const Playing& playing);
    const float* ChildWeights(const AnimatorController::State& state); // valid until the next call
    float MotionLength(const AnimatorController::State& state);
    int DominantChild(const AnimatorController::State& state);
    bool ConditionsHold(const AnimatorController::Transition& transition) const;
    bool ExitTimeReached(const AnimatorController::Transition& transition) const;
    void CheckTransitions();
    void StartTransition(const AnimatorController::Transition& transition);
    void Pose();
    void AddPose(const Playing& playing, float weight);
    void SolveArm(const Arm& arm);
    void Warn(const std::string& message) const;

    std::shared_ptr<const AnimatorController> controller;
    std::vector<float> values; // per parameter of the graph
    Playing current;
    Playing next;
    float blendElapsed = 0;
    float blendDuration = 0;
    std::vector<Binding> bindings; // the graph's paths first, then the IK bones
    std::vector<float> clipWeights;
    std::vector<float> childWeights; // scratch: the weights of one state's clips
    std::vector<EventReceiver> receivers;
    std::vector<std::string> silentEvents; // events with no receiver, reported once each
    Arm arms[2];
    std::string headPath;
    int headBinding = -1;
    Vector3 lookAtPosition;
    float lookAtWeight = 0;
    bool bound = false;
    uint32_t playGeneration = 0; // changes when a callback restarts playback under a pass
};

} // namespace platform
