/*
 * Builds keyframed clips by chained calls and samples their tracks at a time from 0 to 1. The
 * builder methods find or create the track for a path, clamp the time with a warning and insert
 * the key in time order, an order that Sample relies on. A function set on a track takes
 * precedence over its keys.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/core/Log.h"
#include "platform/math/Mathf.h"

#include <algorithm>

namespace platform {

namespace {

// The pair of keys around `time` and how far between them it lies.
template <class Key> void Bracket(const std::vector<Key>& keys, float time, size_t& a, size_t& b, float& f) {
    // The keys must be non-empty and sorted by time. Outside their range the nearest end key is
    // held, with both indices the same.
    if (time <= keys.front().time) {
        a = b = 0;
        f = 0;
        return;
    }
    if (time >= keys.back().time) {
        a = b = keys.size() - 1;
        f = 0;
        return;
    }
    b = 1;
    // Stops at the first key at or after the time; the last key is later, so one is found. For
    // keys at 0, 0.5 and 1, a time of 0.75 gives a = 1, b = 2 and f = 0.5.
    while (keys[b].time < time)
        ++b;
    a = b - 1;
    const float span = keys[b].time - keys[a].time;
    f = span > 0 ? (time - keys[a].time) / span : 1.0f;
}

// A key goes after those of equal time, so two keys at 0.5 between others make a jump: the first
// applies at 0.5, the second just after.
template <class Key> void InsertSorted(std::vector<Key>& keys, Key key) {
    auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const Key& k) { return t < k.time; });
    keys.insert(at, key);
}

} // namespace

void AnimationClip::Track::Sample(float time, Vector3& position, Quaternion& rotation) const {
    if (function) {
        // The function works on copies, so a channel it is not declared to move keeps the caller's
        // value.
        Vector3 p = position;
        Quaternion r = rotation;
        function(time, p, r);
        if (functionMovesPosition) position = p;
        if (functionMovesRotation) rotation = r;
        return;
    }
    size_t a, b;
    float f;
    if (!positions.empty()) {
        Bracket(positions, time, a, b, f);
        position = Vector3::LerpUnclamped(positions[a].value, positions[b].value, f);
    }
    if (!rotations.empty()) {
        Bracket(rotations, time, a, b, f);
        rotation = Quaternion::Slerp(rotations[a].value, rotations[b].value, f);
    }
}

AnimationClip::AnimationClip(std::string clipName, float lengthSeconds)
    : name(std::move(clipName)), length(lengthSeconds) {
    // The negated test catches NaN as well as zero and negative lengths.
    if (!(length > 0)) {
        Log::Warning("AnimationClip '" + name + "': length must be above 0 seconds; using 1");
        length = 1;
    }
}

float AnimationClip::CheckedTime(float time, const char* what) const {
    if (time >= 0 && time <= 1) return time;
    Log::Warning("AnimationClip '" + name + "': " + what + " time " + std::to_string(time) +
                 " is outside [0, 1]; clamped");
    return Mathf::Clamp01(time);
}

AnimationClip::Track& AnimationClip::TrackFor(std::string_view path) {
    for (Track& track : tracks)
        if (track.path == path) return track;
    tracks.push_back(Track{std::string(path), {}, {}, nullptr, false, false});
    return tracks.back();
}

AnimationClip& AnimationClip::Position(std::string_view path, float time, Vector3 value) {
    InsertSorted(TrackFor(path).positions, PositionKey{CheckedTime(time, "position key"), value});
    return *this;
}

AnimationClip& AnimationClip::Rotation(std::string_view path, float time, Quaternion value) {
    InsertSorted(TrackFor(path).rotations,
                 RotationKey{CheckedTime(time, "rotation key"), value.Normalized()});
    return *this;
}

AnimationClip& AnimationClip::Function(std::string_view path, TrackFunction function, bool movesPosition,
                                       bool movesRotation) {
    Track& track = TrackFor(path);
    track.function = function;
    // An empty function clears both flags and lets Sample fall back to the keys.
    track.functionMovesPosition = function && movesPosition;
    track.functionMovesRotation = function && movesRotation;
    return *this;
}

AnimationClip& AnimationClip::Event(float time, std::string_view method) {
    // Events at equal times keep the order in which they were added.
    InsertSorted(events, ClipEvent{CheckedTime(time, "event"), std::string(method)});
    return *this;
}

} // namespace platform
