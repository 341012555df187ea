#pragma once
// Axis-aligned box stored as centre and half-size.
#include "platform/math/Ray.h"

#include <utility>

namespace platform {

struct Bounds {
    Vector3 center;
    Vector3 extents; // half the size on each axis

    constexpr Bounds() = default;
    // Takes the full size, not the extents.
    constexpr Bounds(Vector3 center, Vector3 size) : center(center), extents(size * 0.5f) {}
    static constexpr Bounds FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, max - min}; }

    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr void SetMinMax(Vector3 min, Vector3 max) { *this = FromMinMax(min, max); }
    constexpr bool operator==(const Bounds&) const = default;

    // Inclusive of the faces.
    constexpr bool Contains(Vector3 p) const {
        Vector3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& o) const {
        Vector3 lo = Min(), hi = Max(), olo = o.Min(), ohi = o.Max();
        return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z &&
               hi.z >= olo.z;
    }
    // Grows to include p.
    constexpr void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(Min(), p), Vector3::Max(Max(), p)); }
    constexpr void Encapsulate(const Bounds& o) {
        SetMinMax(Vector3::Min(Min(), o.Min()), Vector3::Max(Max(), o.Max()));
    }
    // Grows the size by amount on every axis.
    constexpr void Expand(float amount) { extents += Vector3::One() * (amount * 0.5f); }
    // The point of the box nearest p; p itself when inside.
    constexpr Vector3 ClosestPoint(Vector3 p) const { return Vector3::Max(Min(), Vector3::Min(Max(), p)); }
    constexpr float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }

    // Slab test. distance is 0 when the ray starts inside.
    bool IntersectRay(const Ray& ray, float& distance) const {
        float tMin = 0.0f, tMax = Mathf::Infinity;
        Vector3 lo = Min(), hi = Max();
        for (int axis = 0; axis < 3; ++axis) {
            float o = ray.origin[axis], d = ray.direction[axis];
            if (Mathf::Abs(d) < 1e-12f) {
                if (o < lo[axis] || o > hi[axis]) return false;
                continue;
            }
            float t1 = (lo[axis] - o) / d, t2 = (hi[axis] - o) / d;
            if (t1 > t2) std::swap(t1, t2);
            tMin = Mathf::Max(tMin, t1);
            tMax = Mathf::Min(tMax, t2);
            if (tMin > tMax) return false;
        }
        distance = tMin;
        return true;
    }
};

} // namespace platform
