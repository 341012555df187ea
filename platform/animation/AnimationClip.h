#pragma once
// AnimationClip: a procedural clip that moves child transforms. Each track names a child by its path
// from the animator's object ("Body/ArmL") and gives its local position and/or rotation over
// normalised time [0, 1], by keyframes (linear between them) or by a small function. Events name a
// method to call when playback passes their normalised time. A clip is built once in code and shared,
// read-only, by every animator that plays it.
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AnimationClip {
public:
    struct PositionKey {
        float time; // normalised, [0, 1]
        Vector3 value;
    };
    struct RotationKey {
        float time; // normalised, [0, 1]
        Quaternion value;
    };
    // A track computed from normalised time: it writes the channels the track says it moves.
    using TrackFunction = void (*)(float time, Vector3& position, Quaternion& rotation);

    struct Track {
        std::string path;
        std::vector<PositionKey> positions; // sorted by time
        std::vector<RotationKey> rotations; // sorted by time
        TrackFunction function = nullptr;   // when set, it replaces the keys
        bool functionMovesPosition = false;
        bool functionMovesRotation = false;

        bool MovesPosition() const { return function ? functionMovesPosition : !positions.empty(); }
        bool MovesRotation() const { return function ? functionMovesRotation : !rotations.empty(); }
        // Writes only the channels this track moves.
        void Sample(float time, Vector3& position, Quaternion& rotation) const;
    };
    struct ClipEvent {
        float time; // normalised, [0, 1]
        std::string method;
    };

    explicit AnimationClip(std::string name, float lengthSeconds = 1.0f);

    const std::string& Name() const { return name; }
    float Length() const { return length; } // seconds of one pass at speed 1

    // Authoring; times outside [0, 1] are clamped and reported.
    AnimationClip& Position(std::string_view path, float time, Vector3 value);
    AnimationClip& Rotation(std::string_view path, float time, Quaternion value);
    AnimationClip& RotationEuler(std::string_view path, float time, Vector3 degrees) {
        return Rotation(path, time, Quaternion::Euler(degrees));
    }
    AnimationClip& Function(std::string_view path, TrackFunction function, bool movesPosition,
                            bool movesRotation);
    AnimationClip& Event(float time, std::string_view method);

    const std::vector<Track>& Tracks() const { return tracks; }
    const std::vector<ClipEvent>& Events() const { return events; }

private:
    Track& TrackFor(std::string_view path);
    float CheckedTime(float time, const char* what) const;

    std::string name;
    float length;
    std::vector<Track> tracks;
    std::vector<ClipEvent> events;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

} // namespace platform
