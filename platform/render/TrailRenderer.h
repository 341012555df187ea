#pragma once
// TrailRenderer: records where its object has been, as a ribbon of points that fade out after `time`
// seconds. Points live in a fixed-capacity ring (`maxPoints`, the oldest is dropped when full), so
// recording allocates nothing per frame. The renderer draws Points() as a ribbon; while emitting it
// joins the newest point to the object's current position.
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

#include <vector>

namespace platform {

struct TrailPoint {
    Vector3 position;     // world space
    double birthTime = 0; // game time it was recorded
    float age = 0;        // seconds, as of the last update
    float width = 1;      // startWidth at age 0 down to endWidth at age `time`
    Color color;          // startColor at age 0 to endColor at age `time`
};

class TrailRenderer : public Behaviour {
public:
    float time = 5;                 // seconds a point lives
    float minVertexDistance = 0.1f; // a new point once the object is this far from the newest one
    float startWidth = 1, endWidth = 0;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);
    bool emitting = true; // false: no new points, the old ones still expire
    int maxPoints = 256;  // ring capacity

    void Clear();
    // Oldest first, ages, widths and colours as of the last update.
    const std::vector<TrailPoint>& Points() const;
    int PointCount() const { return count; }
    Vector3 HeadPosition() const; // where the ribbon ends while emitting: the object itself

    // Records and expires points as of game time `now`, as the frame hook does.
    void UpdateTrail(double now);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    void EnsureCapacity();
    void Record(const Vector3& position, double now);

    std::vector<TrailPoint> ring;
    int head = 0; // index of the oldest point
    int count = 0;
    mutable std::vector<TrailPoint> ordered; // Points(), rebuilt when the ring changes
    mutable bool orderedDirty = true;
    bool warnedSettings = false;
};

} // namespace platform
