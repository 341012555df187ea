#pragma once
// Column-major 4x4 matrix (the layout GL expects). Element (row, col) lives at m[col * 4 + row].
// View space follows the world's handedness: +z forward, so a camera's view matrix is simply
// Inverse(TRS(position, rotation, One)); projections map it to GL clip space (depth -1 near, +1 far).
#include "platform/math/Quaternion.h"
#include "platform/math/Vector4.h"

namespace platform {

struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Matrix4x4 Identity() { return {}; }
    static constexpr Matrix4x4 Zero() {
        Matrix4x4 r;
        for (float& v : r.m)
            v = 0;
        return r;
    }

    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 position) {
        return TRS(position, Quaternion::Identity(), Vector3::One());
    }
    static Matrix4x4 Rotate(Quaternion rotation) { return TRS(Vector3::Zero(), rotation, Vector3::One()); }
    static Matrix4x4 Scale(Vector3 scale) { return TRS(Vector3::Zero(), Quaternion::Identity(), scale); }
    // Vertical field of view in degrees. A view-space point at z = near lands on clip depth -1, at z = far
    // on +1; clip w is the view-space z.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Places an object at from, facing to (its +z along to - from). This is object-to-world; its
    // Inverse() is the view matrix of a camera placed that way.
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up = Vector3::Up());

    // The zero matrix for a singular matrix (for example a zero scale).
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    float Determinant() const;

    float& operator()(int row, int col) { return m[Index(row, col)]; }
    float operator()(int row, int col) const { return m[Index(row, col)]; }

    Vector4 GetColumn(int col) const {
        int c = Index(0, col);
        return {m[c], m[c + 1], m[c + 2], m[c + 3]};
    }
    Vector4 GetRow(int row) const {
        int r = Index(row, 0);
        return {m[r], m[r + 4], m[r + 8], m[r + 12]};
    }
    void SetColumn(int col, Vector4 v) {
        int c = Index(0, col);
        m[c] = v.x, m[c + 1] = v.y, m[c + 2] = v.z, m[c + 3] = v.w;
    }
    void SetRow(int row, Vector4 v) {
        int r = Index(row, 0);
        m[r] = v.x, m[r + 4] = v.y, m[r + 8] = v.z, m[r + 12] = v.w;
    }
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // The rotation part with scale removed; meaningful for matrices built by TRS.
    Quaternion Rotation() const;
    // Lengths of the three axis columns; a negative scale is reported as positive.
    Vector3 LossyScale() const;

    Matrix4x4 operator*(const Matrix4x4& b) const;
    Vector4 operator*(Vector4 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
    bool operator==(const Matrix4x4&) const = default;

    // Full transform with the perspective divide; use for projections.
    Vector3 MultiplyPoint(Vector3 p) const {
        Vector4 r = *this * Vector4(p, 1.0f);
        float invW = r.w != 0.0f ? 1.0f / r.w : 0.0f;
        return {r.x * invW, r.y * invW, r.z * invW};
    }
    // Affine transform (ignores the bottom row); faster for TRS matrices.
    Vector3 MultiplyPoint3x4(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Direction transform: no translation.
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

private:
    // Out-of-range rows or columns are logged and clamped so a bad index never reads outside m.
    static int Index(int row, int col) {
        if (row < 0 || row > 3 || col < 0 || col > 3) return ReportBadIndex(row, col);
        return col * 4 + row;
    }
    static int ReportBadIndex(int row, int col);
};

} // namespace platform
