/*
 * Builds, combines and takes apart column-major 4x4 transforms. TRS and the matrix product work
 * straight on the sixteen floats, while projections, inverse, transpose and determinant pass
 * through glm as a raw copy. LookAt ends in TRS, as do the header's one-part builders, and
 * Rotation and LossyScale read the axis columns back out of such a matrix.
 */
#include "platform/math/Matrix4x4.h"

#include "platform/math/Misuse.h"

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <string>

namespace platform {
namespace {

// The raw copy needs no transpose because glm also stores column after column: r[col][row] is
// m[col * 4 + row].
glm::mat4 ToGlm(const Matrix4x4& a) {
    glm::mat4 r;
    std::memcpy(&r[0][0], a.m, sizeof a.m);
    return r;
}

Matrix4x4 FromGlm(const glm::mat4& a) {
    Matrix4x4 r;
    std::memcpy(r.m, &a[0][0], sizeof r.m);
    return r;
}

} // namespace

int Matrix4x4::ReportBadIndex(int row, int col) {
    Misuse::Report("Matrix4x4: element (" + std::to_string(row) + ", " + std::to_string(col) +
                   ") is out of range");
    // Row and column are clamped separately, so (5, -1) becomes (3, 0), index 3, and GetRow or
    // GetColumn can still step on from the result without leaving m.
    return Mathf::Clamp(col, 0, 3) * 4 + Mathf::Clamp(row, 0, 3);
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    // 2 / |q|² in place of normalising first: the same matrix without a square root and four divisions,
    // which every moved transform pays.
    const float length2 = Quaternion::Dot(rotation, rotation);
    // A zero quaternion has no direction; s = 0 drops every rotation term, which leaves a plain
    // scale and avoids the division by zero.
    const bool none = length2 < 1e-20f;
    const float s = none ? 0 : 2 / length2;
    const float x = rotation.x, y = rotation.y, z = rotation.z, w = none ? 1 : rotation.w;
    Matrix4x4 r;
    // Each column is a rotated axis times its scale. For 90 degrees about y, y = w = 0.707 and s =
    // 2, so m[0] is 0 and m[2] is -scale.x: +x turns to -z.
    r.m[0] = (1 - s * (y * y + z * z)) * scale.x;
    r.m[1] = s * (x * y + w * z) * scale.x;
    r.m[2] = s * (x * z - w * y) * scale.x;
    r.m[3] = 0;
    r.m[4] = s * (x * y - w * z) * scale.y;
    r.m[5] = (1 - s * (x * x + z * z)) * scale.y;
    r.m[6] = s * (y * z + w * x) * scale.y;
    r.m[7] = 0;
    r.m[8] = s * (x * z + w * y) * scale.z;
    r.m[9] = s * (y * z - w * x) * scale.z;
    r.m[10] = (1 - s * (x * x + y * y)) * scale.z;
    r.m[11] = 0;
    r.m[12] = position.x;
    r.m[13] = position.y;
    r.m[14] = position.z;
    r.m[15] = 1;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    return FromGlm(glm::perspectiveLH_NO(fovDegrees * Mathf::Deg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    return FromGlm(glm::orthoLH_NO(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::One());
}

Matrix4x4 Matrix4x4::Inverse() const {
    glm::mat4 a = ToGlm(*this);
    float det = glm::determinant(a);
    // The test is for exactly zero because small determinants are normal: a uniform scale of 0.001
    // gives 1e-9 and still inverts.
    if (det == 0.0f || !std::isfinite(det)) return Zero();
    return FromGlm(glm::inverse(a));
}

Matrix4x4 Matrix4x4::Transpose() const {
    return FromGlm(glm::transpose(ToGlm(*this)));
}

float Matrix4x4::Determinant() const {
    return glm::determinant(ToGlm(*this));
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[k * 4 + row] * b.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

Vector3 Matrix4x4::LossyScale() const {
    return {Vector3{m[0], m[1], m[2]}.Magnitude(), Vector3{m[4], m[5], m[6]}.Magnitude(),
            Vector3{m[8], m[9], m[10]}.Magnitude()};
}

Quaternion Matrix4x4::Rotation() const {
    Vector3 xAxis = Vector3{m[0], m[1], m[2]}.Normalized();
    Vector3 yAxis = Vector3{m[4], m[5], m[6]}.Normalized();
    Vector3 zAxis = Vector3{m[8], m[9], m[10]}.Normalized();
    // Normalized() returns zero for a column no longer than 1e-5, and without all three axes there
    // is no basis to convert.
    if (xAxis == Vector3::Zero() || yAxis == Vector3::Zero() || zAxis == Vector3::Zero())
        return Quaternion::Identity();
    // A mirrored basis is a rotation plus a flip of x.
    if (Vector3::Dot(Vector3::Cross(xAxis, yAxis), zAxis) < 0) xAxis = -xAxis;
    glm::mat3 basis(glm::vec3(xAxis.x, xAxis.y, xAxis.z), glm::vec3(yAxis.x, yAxis.y, yAxis.z),
                    glm::vec3(zAxis.x, zAxis.y, zAxis.z));
    glm::quat q = glm::normalize(glm::quat_cast(basis));
    return {q.x, q.y, q.z, q.w};
}

} // namespace platform
