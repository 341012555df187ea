/*
 * Keeps each object's placement relative to its parent and works out the world matrix only when it
 * is read. Setters store local values and call MarkDirty, which flags the subtree and tells
 * watchers; the next LocalToWorldMatrix call recomputes through ComputeWorld, parents first. World
 * setters first convert their input into the parent's space. The hierarchy code keeps parent
 * pointers and child lists in step.
 */
#include "platform/core/Transform.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace platform {

Transform::Transform(const Transform& other)
    : Component(other), localPosition(other.localPosition), localRotation(other.localRotation),
      localScale(other.localScale) {}

// Relies on a clean transform having only clean ancestors, which holds because ComputeWorld reads
// the parent's matrix first. That is what lets a dirty one end the walk.
void Transform::MarkDirty() {
    if (worldDirty) return; // children of a dirty transform are dirty already
    worldDirty = true;
    if (watchBits)
        if (Engine* engine = Engine::CurrentOrNull()) engine->TransformMoved(*this, watchBits);
    for (Transform* child : children)
        child->MarkDirty();
}

void Transform::Watch(int watcherBit, bool watched) {
    // watchBits holds eight flags, so a bit outside 0 to 7 is ignored; bit 3 becomes mask 8.
    if (watcherBit < 0 || watcherBit > 7) return;
    const auto bit = static_cast<uint8_t>(1u << watcherBit);
    watchBits = watched ? static_cast<uint8_t>(watchBits | bit) : static_cast<uint8_t>(watchBits & ~bit);
}

void Transform::ComputeWorld() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition, localRotation, localScale);
    world = parent ? parent->LocalToWorldMatrix() * local : local;
    worldDirty = false;
}

void Transform::SetLocalPosition(const Vector3& value) {
    localPosition = value;
    // Cleared so that MarkDirty does not return early: this transform's watchers are then told of
    // the change even if nothing has read the matrix since the last one.
    worldDirty = false;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& value) {
    localRotation = value.Normalized();
    worldDirty = false;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& value) {
    localScale = value;
    worldDirty = false;
    MarkDirty();
}

Quaternion Transform::Rotation() const {
    return parent ? (parent->Rotation() * localRotation).Normalized() : localRotation;
}

// Multiplies scales axis by axis and leaves out the rotations between levels, so it is only
// approximate under a rotated, unevenly scaled chain.
Vector3 Transform::LossyScale() const {
    if (!parent) return localScale;
    return Vector3::Scale(parent->LossyScale(), localScale);
}

void Transform::SetPosition(const Vector3& value) {
    SetLocalPosition(parent ? parent->InverseTransformPoint(value) : value);
}

void Transform::SetRotation(const Quaternion& value) {
    SetLocalRotation(parent ? Quaternion::Inverse(parent->Rotation()) * value : value);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    // One change, so watchers and children hear of it once.
    localPosition = parent ? parent->InverseTransformPoint(position) : position;
    localRotation = (parent ? Quaternion::Inverse(parent->Rotation()) * rotation : rotation).Normalized();
    worldDirty = false;
    MarkDirty();
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return LocalToWorldMatrix().Inverse().MultiplyPoint3x4(point);
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    Quaternion q = Quaternion::Euler(eulerDegrees);
    if (worldSpace)
        SetRotation(q * Rotation());
    else
        SetLocalRotation(localRotation * q);
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 direction = target - Position();
    // This is a squared length: a target closer than about 1e-6 units gives no usable direction,
    // so the rotation stays.
    if (direction.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, up));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent)
        t = t->parent;
    return t;
}

void Transform::DetachFromParent() {
    if (!parent) return;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent) return;
    // IsChildOf counts the transform itself, so this also refuses parenting to itself; a cycle
    // would make the walks up the parents endless.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("SetParent would make an object its own ancestor; ignored", this);
        return;
    }
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    // Read before detaching, since all three depend on the old parent chain.
    if (keepWorld) {
        position = Position();
        rotation = Rotation();
        scale = LossyScale();
    }
    DetachFromParent();
    parent = newParent;
    if (parent) parent->children.push_back(this);
    worldDirty = false;
    MarkDirty();
    if (keepWorld) {
        SetPosition(position);
        SetRotation(rotation);
        Vector3 parentScale = parent ? parent->LossyScale() : Vector3{1, 1, 1};
        // A world scale of 2 under a parent scale of 4 gives 0.5 locally; a zero parent axis
        // cannot be divided out, so the world value is used as it is.
        auto divide = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale(
            {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y), divide(scale.z, parentScale.z)});
    }
    if (Engine::Exists()) Engine::Current().GetScene().ActiveStateChanged(GetSceneObject());
}

int Transform::GetSiblingIndex() const {
    if (!parent) return 0;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return static_cast<int>(it - parent->children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent) return;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Clamped after the removal, so the index is the final position: with A, B, C, moving A to 1
    // leaves B, C and then gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent) SetSiblingIndex(static_cast<int>(parent->children.size()));
}

Transform* Transform::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Transform* child : children) {
        if (child->GetSceneObject().name != first) continue;
        if (slash == std::string_view::npos) return child;
        // Siblings may share a name, so a failed search below one match goes on to the next: for
        // "a/b", a first "a" without a "b" does not end it.
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

} // namespace platform
