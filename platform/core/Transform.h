#pragma once
// Transform: position, rotation and scale relative to a parent, and the ordered list of children.
#include "platform/core/Component.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <string_view>
#include <vector>

namespace platform {

class Transform final : public Component {
public:
    Transform() = default;
    Transform(const Transform& other); // copies the local placement only; the hierarchy is rebuilt

    // Hierarchy.
    Transform* Parent() const { return parent; }
    // keepWorld: the world placement stays and the local one is recomputed.
    void SetParent(Transform* newParent, bool keepWorld = true);
    size_t ChildCount() const { return children.size(); }
    Transform* GetChild(size_t index) const { return index < children.size() ? children[index] : nullptr; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* Find(std::string_view childName) const; // a direct child, or a path "a/b/c"
    bool IsChildOf(const Transform& ancestor) const;   // true for itself too
    Transform* Root();

    // Local placement.
    const Vector3& LocalPosition() const { return localPosition; }
    const Quaternion& LocalRotation() const { return localRotation; }
    const Vector3& LocalScale() const { return localScale; }
    void SetLocalPosition(const Vector3& value);
    void SetLocalRotation(const Quaternion& value);
    void SetLocalScale(const Vector3& value);
    Vector3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    // World placement.
    Vector3 Position() const { return LocalToWorldMatrix().GetPosition(); }
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& value);
    void SetRotation(const Quaternion& value);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }

    // Read on every hot path (physics, navigation, renderers, game code): the clean case stays inline.
    const Matrix4x4& LocalToWorldMatrix() const {
        if (worldDirty) ComputeWorld();
        return world;
    }
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(const Vector3& point) const {
        return LocalToWorldMatrix().MultiplyPoint3x4(point);
    }
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const { return Rotation() * direction; }
    Vector3 InverseTransformDirection(const Vector3& direction) const {
        return Quaternion::Inverse(Rotation()) * direction;
    }

    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());

    // A transform watcher's bit (Engine::AddTransformWatcher): while set, that watcher hears of the first
    // change of this transform's world placement (its own or a parent's) after each read of it.
    void Watch(int watcherBit, bool watched = true);
    bool IsWatched(int watcherBit) const { return watcherBit >= 0 && (watchBits >> watcherBit) & 1u; }

private:
    friend class Scene;
    void MarkDirty();
    void ComputeWorld() const;
    void DetachFromParent();

    Transform* parent = nullptr;
    std::vector<Transform*> children;
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale{1, 1, 1};
    mutable Matrix4x4 world;
    mutable bool worldDirty = true;
    uint8_t watchBits = 0;
};

} // namespace platform
