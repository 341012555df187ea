#pragma once
// What the character and the enemy share: the same skeleton (hips "Body", spine, head, arms in
// shoulder, elbow and hand, legs in hip and knee), each bone an object that may draw one part mesh,
// and the helpers their clips are keyed with. Each figure keeps its own proportions and poses.
#include "platform/animation/AnimationClip.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <initializer_list>
#include <memory>

namespace platform {
class Material;
class Mesh;
class SceneObject;
class Transform;
} // namespace platform

namespace content {

// The bones by their paths from the figure's root.
namespace FigureBones {
constexpr const char* BODY = "Body"; // the hips; everything above the legs hangs from here
constexpr const char* SPINE = "Body/Spine";
constexpr const char* HEAD = "Body/Spine/Head";
constexpr const char* SHOULDER_L = "Body/Spine/ShoulderL";
constexpr const char* ELBOW_L = "Body/Spine/ShoulderL/ElbowL";
constexpr const char* HAND_L = "Body/Spine/ShoulderL/ElbowL/HandL";
constexpr const char* SHOULDER_R = "Body/Spine/ShoulderR";
constexpr const char* ELBOW_R = "Body/Spine/ShoulderR/ElbowR";
constexpr const char* HAND_R = "Body/Spine/ShoulderR/ElbowR/HandR";
constexpr const char* LEG_L = "Body/LegL";
constexpr const char* KNEE_L = "Body/LegL/KneeL";
constexpr const char* LEG_R = "Body/LegR";
constexpr const char* KNEE_R = "Body/LegR/KneeR";
} // namespace FigureBones

namespace Figure {

// The names a figure's building code speaks in.
using platform::Color;
using platform::Mesh;
using platform::Quaternion;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;
using MeshPtr = std::shared_ptr<platform::Mesh>;
using MaterialPtr = std::shared_ptr<platform::Material>;

// A child of `parent` at `at`, drawing `mesh` with `material` where there is a mesh.
platform::Transform& Bone(const char* name, platform::Transform& parent, platform::Vector3 at,
                          const MeshPtr& mesh, const MaterialPtr& material);
// A flat or glowing part that neither casts nor takes shadows.
void Shadowless(platform::Transform& bone);

struct ArmParts {
    platform::Vector3 shoulder; // the right shoulder's joint on the spine; the left is mirrored
    float upperArm, forearm;
    MeshPtr upper, lower, hand;
};
// Shoulder, elbow and hand on the spine; `side` -1 left, +1 right. Returns the hand.
platform::Transform& Arm(platform::Transform& spine, float side, const ArmParts& parts,
                         const MaterialPtr& material);

struct LegParts {
    platform::Vector3 hip; // the right hip's joint below the hips; the left is mirrored
    float thigh;
    MeshPtr upper, shinL, shinR;
};
// Hip and knee below the hips; `side` -1 left, +1 right.
void Leg(platform::Transform& hips, float side, const LegParts& parts, const MaterialPtr& material);

} // namespace Figure

namespace FigureClip {

constexpr int KEYS = 12; // per pass of a periodic track

// One turn of a wave per unit of normalised time.
float Sine(float turns);
float Cosine(float turns);

// A rotation track sampled from `pose` (degrees at a normalised time) at KEYS points of one pass.
template <class Pose> void Rotate(platform::AnimationClip& clip, const char* path, Pose pose) {
    for (int i = 0; i <= KEYS; ++i) {
        const float t = static_cast<float>(i) / KEYS;
        clip.RotationEuler(path, t, pose(t));
    }
}
// The hips' height over one pass, sampled the same way.
template <class Height> void Bob(platform::AnimationClip& clip, Height height) {
    for (int i = 0; i <= KEYS; ++i) {
        const float t = static_cast<float>(i) / KEYS;
        clip.Position(FigureBones::BODY, t, {0, height(t), 0});
    }
}
// The same rotation, in degrees, for the whole clip.
void Hold(platform::AnimationClip& clip, const char* path, platform::Vector3 degrees);

struct Key {
    float time;
    platform::Vector3 value; // degrees
};
void Keys(platform::AnimationClip& clip, const char* path, std::initializer_list<Key> keys);

} // namespace FigureClip

} // namespace content
