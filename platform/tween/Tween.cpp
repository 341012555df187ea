/*
 * Turns each animation request into a recipe and hands it to the tween system, which runs it. For
 * transforms, one small record names the property and axis, and a shared reader and writer use it
 * to carry values between the Transform and a float array. Punches, shakes and jumps differ from
 * plain moves only in the recipe fields they fill. Making a tween or sequence goes through
 * Instance, while ending and querying go through Existing and report 0 or false when there is no
 * system.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

using Motion = TweenCore::Motion;

// Rotation and LocalRotation travel as four quaternion components, while the Euler channels reach
// the same rotations through three angles in degrees. The rest are plain vectors.
enum class Channel : uint8_t {
    Position,
    LocalPosition,
    Rotation,
    LocalRotation,
    Euler,
    LocalEuler,
    LocalScale
};

struct TransformChannel {
    Channel channel;
    int axis; // -1: the whole value
};

// Not for Rotation or LocalRotation: they would fall into the default and return the scale, so
// callers must handle them first.
Vector3 ReadVector(const Transform& t, Channel channel) {
    switch (channel) {
    case Channel::Position:
        return t.Position();
    case Channel::LocalPosition:
        return t.LocalPosition();
    case Channel::Euler:
        return t.EulerAngles();
    case Channel::LocalEuler:
        return t.LocalEulerAngles();
    default:
        return t.LocalScale();
    }
}

void WriteVector(Transform& t, Channel channel, Vector3 v) {
    switch (channel) {
    case Channel::Position:
        t.SetPosition(v);
        break;
    case Channel::LocalPosition:
        t.SetLocalPosition(v);
        break;
    case Channel::Euler:
        t.SetRotation(Quaternion::Euler(v));
        break;
    case Channel::LocalEuler:
        t.SetLocalRotation(Quaternion::Euler(v));
        break;
    default:
        t.SetLocalScale(v);
        break;
    }
}

// Fills as many floats as the channel needs: four for a rotation, one for a single axis, three for
// a whole vector. The cast is unchecked, so target must be a Transform, as TransformSpec sets it.
void ReadTransform(Object* target, const void* storage, float* out) {
    const Transform& t = *static_cast<Transform*>(target);
    const TransformChannel& c = TweenAccessor::Slot<TransformChannel>(storage);
    if (c.channel == Channel::Rotation || c.channel == Channel::LocalRotation) {
        const Quaternion q = c.channel == Channel::Rotation ? t.Rotation() : t.LocalRotation();
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    const Vector3 v = ReadVector(t, c.channel);
    if (c.axis >= 0) {
        out[0] = v[c.axis];
        return;
    }
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

void WriteTransform(Object* target, const void* storage, const float* in) {
    Transform& t = *static_cast<Transform*>(target);
    const TransformChannel& c = TweenAccessor::Slot<TransformChannel>(storage);
    if (c.channel == Channel::Rotation || c.channel == Channel::LocalRotation) {
        // Interpolated components can drift from length 1, and a rotation needs a unit quaternion.
        const Quaternion q = Quaternion{in[0], in[1], in[2], in[3]}.Normalized();
        if (c.channel == Channel::Rotation)
            t.SetRotation(q);
        else
            t.SetLocalRotation(q);
        return;
    }
    Vector3 v{in[0], in[1], in[2]};
    if (c.axis >= 0) {
        // A single-axis value arrives in in[0] alone. The other two axes are read fresh at each
        // write, so MoveX and MoveY can run together: with the position at (5, 2, 1), MoveY
        // writing 3 gives (5, 3, 1).
        v = ReadVector(t, c.channel);
        v[c.axis] = in[0];
    }
    WriteVector(t, c.channel, v);
}

// Fills the part that all transform tweens share; callers add the end value or a motion. type must
// match what the reader delivers: Float for an axis of 0 to 2, Vector3 or Quaternion for -1.
TweenSystem::Recipe TransformSpec(Transform& transform, Channel channel, int axis, TweenValueType type,
                                  float duration) {
    TweenSystem::Recipe recipe;
    // Slot<TransformChannel> in the reader and writer takes these bytes back as this type, so a
    // change of type here must reach both.
    new (recipe.accessor.storage) TransformChannel{channel, axis};
    recipe.accessor.read = &ReadTransform;
    recipe.accessor.write = &WriteTransform;
    recipe.type = type;
    recipe.target = &transform;
    recipe.duration = duration;
    return recipe;
}

TweenValue Pack(Vector3 v) {
    return {{v.x, v.y, v.z, 0}};
}

TweenHandle VectorTween(Transform& transform, Channel channel, Vector3 to, float duration) {
    TweenSystem::Recipe recipe = TransformSpec(transform, channel, -1, TweenValueType::Vector3, duration);
    recipe.end = Pack(to);
    return detail::CreateTween(recipe);
}

TweenHandle AxisTween(Transform& transform, Channel channel, int axis, float to, float duration) {
    TweenSystem::Recipe recipe = TransformSpec(transform, channel, axis, TweenValueType::Float, duration);
    recipe.end = {{to, 0, 0, 0}};
    return detail::CreateTween(recipe);
}

TweenHandle RotateTween(Transform& transform, bool local, Vector3 to, float duration, RotateMode mode) {
    // A quaternion cannot tell 720 degrees from 0, so full turns need the Euler channel, where the
    // angles themselves are interpolated.
    if (mode == RotateMode::FastBeyond360)
        return VectorTween(transform, local ? Channel::LocalEuler : Channel::Euler, to, duration);
    TweenSystem::Recipe recipe = TransformSpec(transform, local ? Channel::LocalRotation : Channel::Rotation,
                                               -1, TweenValueType::Quaternion, duration);
    recipe.end = Pack(to);
    // end holds degrees in x, y and z at this point, not a quaternion, and this flag is what tells
    // the two apart.
    recipe.endIsEuler = true;
    return detail::CreateTween(recipe);
}

TweenHandle QuaternionTween(Transform& transform, bool local, Quaternion to, float duration) {
    TweenSystem::Recipe recipe = TransformSpec(transform, local ? Channel::LocalRotation : Channel::Rotation,
                                               -1, TweenValueType::Quaternion, duration);
    recipe.end = {{to.x, to.y, to.z, to.w}};
    return detail::CreateTween(recipe);
}

// No end value is set, because the motion swings around the starting value. The punch goes in
// param, the number of swings in count and the elasticity in amount.
TweenHandle Punch(Transform& transform, Channel channel, TweenValueType type, Vector3 punch, float duration,
                  int vibrato, float elasticity) {
    TweenSystem::Recipe recipe = TransformSpec(transform, channel, -1, type, duration);
    recipe.motion = Motion::Punch;
    recipe.param = Pack(punch);
    recipe.count = std::max(1, vibrato);
    recipe.amount = std::clamp(elasticity, 0.0f, 1.0f);
    return detail::CreateTween(recipe);
}

TweenHandle Shake(Transform& transform, Channel channel, TweenValueType type, float duration,
                  Vector3 strength, int vibrato, float randomness) {
    TweenSystem::Recipe recipe = TransformSpec(transform, channel, -1, type, duration);
    recipe.motion = Motion::Shake;
    recipe.param = Pack(strength);
    // vibrato is a rate here, so the count grows with the duration: 0.5 seconds at 10 gives 5
    // shakes, and 0.25 seconds gives 2.5, rounded to 3. An infinite or NaN duration counts as 0
    // shakes, since lround has no defined result for it, and the next line lifts that to 1.
    const float shakes = std::isfinite(duration) ? std::max(0.0f, duration) * static_cast<float>(vibrato) : 0;
    recipe.count = std::max(1, static_cast<int>(std::lround(shakes)));
    recipe.amount = std::clamp(randomness, 0.0f, 180.0f);
    return detail::CreateTween(recipe);
}

// end is the landing point and the first component of param carries the hop height. Unlike Punch
// and Shake, the motion finishes somewhere new, so it needs both.
TweenHandle JumpTween(Transform& transform, Channel channel, Vector3 to, float power, int jumps,
                      float duration) {
    TweenSystem::Recipe recipe = TransformSpec(transform, channel, -1, TweenValueType::Vector3, duration);
    recipe.motion = Motion::Jump;
    recipe.end = Pack(to);
    recipe.param = {{power, 0, 0, 0}};
    recipe.count = std::max(1, jumps);
    return detail::CreateTween(recipe);
}

// There is no property to write: the handler stored in the accessor is called with the current
// value, and the object argument is ignored.
void WriteVirtual(Object*, const void* storage, const float* in) {
    TweenAccessor::Slot<Delegate<float>>(storage)(in[0]);
}
// Leaves its output untouched, which works only because Virtual supplies the start value itself.
void ReadNothing(Object*, const void*, float*) {}

} // namespace

// The common way into the system for the functions here and for the To template. With no system
// the caller gets a default handle.
TweenHandle detail::CreateTween(const TweenSystem::Recipe& recipe) {
    TweenSystem* system = TweenSystem::Instance();
    return system ? system->Create(recipe) : TweenHandle{};
}

namespace Tween {

TweenHandle Move(Transform& t, Vector3 to, float d) {
    return VectorTween(t, Channel::Position, to, d);
}
TweenHandle MoveX(Transform& t, float to, float d) {
    return AxisTween(t, Channel::Position, 0, to, d);
}
TweenHandle MoveY(Transform& t, float to, float d) {
    return AxisTween(t, Channel::Position, 1, to, d);
}
TweenHandle MoveZ(Transform& t, float to, float d) {
    return AxisTween(t, Channel::Position, 2, to, d);
}
TweenHandle LocalMove(Transform& t, Vector3 to, float d) {
    return VectorTween(t, Channel::LocalPosition, to, d);
}
TweenHandle LocalMoveX(Transform& t, float to, float d) {
    return AxisTween(t, Channel::LocalPosition, 0, to, d);
}
TweenHandle LocalMoveY(Transform& t, float to, float d) {
    return AxisTween(t, Channel::LocalPosition, 1, to, d);
}
TweenHandle LocalMoveZ(Transform& t, float to, float d) {
    return AxisTween(t, Channel::LocalPosition, 2, to, d);
}

TweenHandle Rotate(Transform& t, Vector3 to, float d, RotateMode mode) {
    return RotateTween(t, false, to, d, mode);
}
TweenHandle LocalRotate(Transform& t, Vector3 to, float d, RotateMode mode) {
    return RotateTween(t, true, to, d, mode);
}
TweenHandle RotateQuaternion(Transform& t, Quaternion to, float d) {
    return QuaternionTween(t, false, to, d);
}
TweenHandle LocalRotateQuaternion(Transform& t, Quaternion to, float d) {
    return QuaternionTween(t, true, to, d);
}

TweenHandle Scale(Transform& t, Vector3 to, float d) {
    return VectorTween(t, Channel::LocalScale, to, d);
}
TweenHandle Scale(Transform& t, float to, float d) {
    return VectorTween(t, Channel::LocalScale, {to, to, to}, d);
}

TweenHandle PunchPosition(Transform& t, Vector3 punch, float d, int vibrato, float elasticity) {
    return Punch(t, Channel::LocalPosition, TweenValueType::Vector3, punch, d, vibrato, elasticity);
}
// The punch is in Euler degrees although the animated value is a quaternion.
TweenHandle PunchRotation(Transform& t, Vector3 punch, float d, int vibrato, float elasticity) {
    return Punch(t, Channel::LocalRotation, TweenValueType::Quaternion, punch, d, vibrato, elasticity);
}
TweenHandle PunchScale(Transform& t, Vector3 punch, float d, int vibrato, float elasticity) {
    return Punch(t, Channel::LocalScale, TweenValueType::Vector3, punch, d, vibrato, elasticity);
}

TweenHandle ShakePosition(Transform& t, float d, Vector3 strength, int vibrato, float randomness) {
    return Shake(t, Channel::LocalPosition, TweenValueType::Vector3, d, strength, vibrato, randomness);
}
TweenHandle ShakePosition(Transform& t, float d, float strength, int vibrato, float randomness) {
    // The Vector3 picks the per-axis overload; passing the float on would make this function call
    // itself without end.
    return ShakePosition(t, d, Vector3{strength, strength, strength}, vibrato, randomness);
}
TweenHandle ShakeRotation(Transform& t, float d, Vector3 strength, int vibrato, float randomness) {
    return Shake(t, Channel::LocalRotation, TweenValueType::Quaternion, d, strength, vibrato, randomness);
}
TweenHandle ShakeRotation(Transform& t, float d, float strength, int vibrato, float randomness) {
    return ShakeRotation(t, d, Vector3{strength, strength, strength}, vibrato, randomness);
}
TweenHandle ShakeScale(Transform& t, float d, Vector3 strength, int vibrato, float randomness) {
    return Shake(t, Channel::LocalScale, TweenValueType::Vector3, d, strength, vibrato, randomness);
}
TweenHandle ShakeScale(Transform& t, float d, float strength, int vibrato, float randomness) {
    return ShakeScale(t, d, Vector3{strength, strength, strength}, vibrato, randomness);
}

TweenHandle Jump(Transform& t, Vector3 to, float power, int jumps, float d) {
    return JumpTween(t, Channel::Position, to, power, jumps, d);
}
TweenHandle LocalJump(Transform& t, Vector3 to, float power, int jumps, float d) {
    return JumpTween(t, Channel::LocalPosition, to, power, jumps, d);
}

TweenHandle Virtual(float from, float to, float duration, const Delegate<float>& onValue) {
    // The handler is built inside a fixed buffer, so its size and alignment must both fit; a
    // misfit stops the build instead of overrunning the storage.
    static_assert(sizeof(Delegate<float>) <= TweenAccessor::STORAGE, "Tween: a handler no longer fits");
    static_assert(alignof(Delegate<float>) <= alignof(std::max_align_t));
    TweenSystem::Recipe recipe;
    // A delegate owns nothing, so a copy of its bytes in the tween's storage is a full copy.
    new (recipe.accessor.storage) Delegate<float>(onValue);
    recipe.accessor.read = &ReadNothing;
    recipe.accessor.write = &WriteVirtual;
    recipe.type = TweenValueType::Float;
    // The caller gives from, so the start is marked as known instead of being read from a
    // property.
    recipe.startKnown = true;
    recipe.start = {{from, 0, 0, 0}};
    recipe.end = {{to, 0, 0, 0}};
    recipe.duration = duration;
    // Lets Kill, Complete and IsTweening find the tween through the object the handler is bound
    // to.
    recipe.target = onValue.TargetObject();
    return detail::CreateTween(recipe);
}

SequenceHandle Sequence() {
    TweenSystem* system = TweenSystem::Instance();
    return system ? system->CreateSequence() : SequenceHandle{};
}

// Matches by the object's Id, not its address. With no system there is nothing to end, so the
// count is 0.
int Kill(const Object& target, bool complete) {
    TweenSystem* system = TweenSystem::Existing();
    return system ? system->KillTarget(target.Id(), complete) : 0;
}

int Complete(const Object& target, bool withCallbacks) {
    TweenSystem* system = TweenSystem::Existing();
    return system ? system->CompleteTarget(target.Id(), withCallbacks) : 0;
}

bool IsTweening(const Object& target) {
    const TweenSystem* system = TweenSystem::Existing();
    return system && system->IsTweening(target.Id());
}

int KillAll(bool complete) {
    TweenSystem* system = TweenSystem::Existing();
    return system ? system->KillAll(complete) : 0;
}

size_t ActiveCount() {
    const TweenSystem* system = TweenSystem::Existing();
    return system ? system->ActiveCount() : 0;
}

} // namespace Tween
} // namespace platform
