/*
 * Keeps a moving object's recent positions in a ring buffer and ages them every late frame.
 * UpdateTrail fits the ring to maxPoints, drops expired points, records a new one if the object
 * has moved far enough, then refreshes the age, width and colour of those left. Points() unrolls
 * the ring into a flat list only when something has changed since the last call.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <string>

namespace platform {

void TrailRenderer::OnCreate() {
    EnsureCapacity();
}

// A trail that reappears (a pooled object moved while hidden) starts afresh, not with a streak.
void TrailRenderer::OnEnable() {
    Clear();
}
void TrailRenderer::OnDisable() {
    Clear();
}

void TrailRenderer::OnLateFrame() {
    UpdateTrail(Time::Now());
}

void TrailRenderer::Clear() {
    // The ring keeps its storage; only the range in use is emptied.
    head = 0;
    count = 0;
    orderedDirty = true;
}

void TrailRenderer::EnsureCapacity() {
    if (maxPoints < 1 && !warnedSettings) {
        warnedSettings = true;
        Log::Warning("TrailRenderer '" + std::string(ObjectName()) + "' has maxPoints " +
                         std::to_string(maxPoints) + "; 1 is used",
                     this);
    }
    const int capacity = std::max(1, maxPoints);
    if (static_cast<int>(ring.size()) == capacity) return;
    // Capacity changed: keep the newest points that fit, in order.
    std::vector<TrailPoint> kept;
    kept.reserve(static_cast<size_t>(capacity));
    // With 5 points and a new capacity of 3, i starts at 2 and the oldest two are dropped. An
    // empty ring has count 0, so the modulo by its size is never reached.
    for (int i = std::max(0, count - capacity); i < count; ++i)
        kept.push_back(ring[static_cast<size_t>((head + i) % static_cast<int>(ring.size()))]);
    count = static_cast<int>(kept.size());
    head = 0;
    kept.resize(static_cast<size_t>(capacity));
    ring = std::move(kept);
    ordered.reserve(static_cast<size_t>(capacity));
    orderedDirty = true;
}

// The ring must have at least one slot, which EnsureCapacity provides.
void TrailRenderer::Record(const Vector3& position, double now) {
    const int capacity = static_cast<int>(ring.size());
    TrailPoint point;
    point.position = position;
    point.birthTime = now;
    point.width = startWidth;
    point.color = startColor;
    if (count == capacity) {
        ring[static_cast<size_t>(head)] = point; // full: the oldest makes way
        head = (head + 1) % capacity;
    } else {
        // The first free slot, wrapping round: capacity 4, head 3 and count 2 give slot 1.
        ring[static_cast<size_t>((head + count) % capacity)] = point;
        ++count;
    }
}

void TrailRenderer::UpdateTrail(double now) {
    EnsureCapacity();
    const int capacity = static_cast<int>(ring.size());
    // A lifetime of 0 expires a point on the update after it was recorded, since expiry runs
    // before recording.
    const float lifetime = std::max(time, 0.0f);
    // Points are in birth order, so the expired ones are all at the front.
    while (count > 0 && now - ring[static_cast<size_t>(head)].birthTime >= lifetime) {
        head = (head + 1) % capacity;
        --count;
    }
    if (emitting) {
        const Vector3 position = GetTransform().Position();
        const float minDistance = std::max(minVertexDistance, 0.0f);
        if (count == 0) {
            Record(position, now);
        } else {
            const TrailPoint& newest = ring[static_cast<size_t>((head + count - 1) % capacity)];
            // Compares squares to avoid a root. With a minimum distance of 0 even a resting object
            // adds a point on every update.
            if ((position - newest.position).SqrMagnitude() >= minDistance * minDistance)
                Record(position, now);
        }
    }
    // Widths and colours are worked out from the current settings, so changing those also restyles
    // points recorded earlier.
    for (int i = 0; i < count; ++i) {
        TrailPoint& point = ring[static_cast<size_t>((head + i) % capacity)];
        point.age = static_cast<float>(now - point.birthTime);
        const float t = lifetime > 0 ? Mathf::Clamp01(point.age / lifetime) : 1.0f;
        point.width = Mathf::LerpUnclamped(startWidth, endWidth, t);
        point.color = Color::LerpUnclamped(startColor, endColor, t);
    }
    orderedDirty = true;
}

// The returned list is a shared buffer, rewritten by the first call after an update or a clear.
const std::vector<TrailPoint>& TrailRenderer::Points() const {
    if (orderedDirty) {
        ordered.clear();
        const int capacity = static_cast<int>(ring.size());
        for (int i = 0; i < count; ++i)
            ordered.push_back(ring[static_cast<size_t>((head + i) % capacity)]);
        orderedDirty = false;
    }
    return ordered;
}

Vector3 TrailRenderer::HeadPosition() const {
    return GetTransform().Position();
}

} // namespace platform
