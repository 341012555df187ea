#pragma once
// Our values and shapes as Bullet takes them: vectors, rotations and placements one way and back,
// the comparisons that decide whether a placement changed enough to tell Bullet, and a collider's
// world shape built as a Bullet shape. Private to platform/physics: only its .cpp files include it.
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace platform {
class Transform;
}

namespace platform::bullet_shapes {

inline btVector3 ToBullet(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBullet(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// The placement of a shape whose centre sits at `center` in the object's axes; scale left out.
btTransform PlacementOf(const Matrix4x4& matrix, const Vector3& center);
// Whether two placements differ only by a translation: the same rotation and scale.
bool SameBasis(const Matrix4x4& a, const Matrix4x4& b);
// Whether a placement only turns and moves: unit axes at right angles, no scale or shear.
bool IsRigid(const Matrix4x4& matrix);
// Whether a move from `before` to `after` leaves a part's shape as it was: only a translation, or a
// turn of an unscaled placement.
inline bool KeepsShape(const Matrix4x4& before, const Matrix4x4& after) {
    return SameBasis(after, before) || (IsRigid(after) && IsRigid(before));
}
// The rigid placement of an unscaled root transform, read without taking its matrix apart.
bool RootPlacement(const Transform& transform, btTransform& placement);
// Recomputing a part's place in its body from two world placements rounds differently each time.
bool SameTransform(const btTransform& a, const btTransform& b);

// The shape for a collider's world shape (scale applied); none for a mesh with nothing to collide
// with (Mesh::Validate says what is wrong with a broken one).
std::unique_ptr<btCollisionShape> BuildShape(const Collider::WorldShape& shape);
// Mesh objects ask (their custom material flag) for contacts on a triangle's inner edges to be
// smoothed; this installs Bullet's one process-wide hook that does it.
void SmoothMeshContacts();

} // namespace platform::bullet_shapes
