/*
 * Builds a figure's limbs as nested scene objects and keys rotations onto animation clips. Arm and
 * Leg make each joint a child of the one above through Bone, and the names they pass form the
 * paths in FigureBones by which clips reach the bones, so a rename here has to be made there too.
 */
#include "content/Figure.h"

#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"

#include <cmath>

namespace content {

namespace Figure {

using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

Transform& Bone(const char* name, Transform& parent, Vector3 at, const MeshPtr& mesh,
                const MaterialPtr& material) {
    SceneObject* object = SceneObject::Create(name, &parent);
    object->GetTransform().SetLocalPosition(at);
    if (mesh) {
        auto* renderer = object->AddComponent<platform::MeshRenderer>();
        renderer->SetMesh(mesh);
        renderer->SetMaterial(material);
    }
    return object->GetTransform();
}

void Shadowless(Transform& bone) {
    if (auto* renderer = bone.GetSceneObject().GetComponent<platform::MeshRenderer>()) {
        renderer->castShadows = false;
        renderer->receiveShadows = false;
    }
}

// Only the shoulder's x is mirrored: with shoulder.x at 0.3 the left arm starts at -0.3. Elbow and
// hand then hang straight down their parent's y by the length of the segment above.
Transform& Arm(Transform& spine, float side, const ArmParts& parts, const MaterialPtr& material) {
    const bool left = side < 0;
    Transform& shoulder =
        Bone(left ? "ShoulderL" : "ShoulderR", spine,
             {side * parts.shoulder.x, parts.shoulder.y, parts.shoulder.z}, parts.upper, material);
    Transform& elbow =
        Bone(left ? "ElbowL" : "ElbowR", shoulder, {0, -parts.upperArm, 0}, parts.lower, material);
    return Bone(left ? "HandL" : "HandR", elbow, {0, -parts.forearm, 0}, parts.hand, material);
}

void Leg(Transform& hips, float side, const LegParts& parts, const MaterialPtr& material) {
    const bool left = side < 0;
    Transform& thigh = Bone(left ? "LegL" : "LegR", hips, {side * parts.hip.x, parts.hip.y, parts.hip.z},
                            parts.upper, material);
    // The shin is chosen by side, so the two lower legs may differ while both thighs share one
    // mesh.
    Bone(left ? "KneeL" : "KneeR", thigh, {0, -parts.thigh, 0}, left ? parts.shinL : parts.shinR, material);
}

} // namespace Figure

namespace FigureClip {

float Sine(float turns) {
    return std::sin(turns * 2 * platform::Mathf::PI);
}
float Cosine(float turns) {
    // A quarter turn ahead of Sine: Cosine(0) is Sine(0.25), which is 1.
    return Sine(turns + 0.25f);
}

void Hold(platform::AnimationClip& clip, const char* path, platform::Vector3 degrees) {
    // Equal keys at both ends keep the rotation constant between them.
    clip.RotationEuler(path, 0, degrees).RotationEuler(path, 1, degrees);
}

void Keys(platform::AnimationClip& clip, const char* path, std::initializer_list<Key> keys) {
    for (const Key& key : keys)
        clip.RotationEuler(path, key.time, key.value);
}

} // namespace FigureClip

} // namespace content
