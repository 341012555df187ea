#pragma once
// Tween: making tweens. Every function returns a handle for chaining settings and for control
// (see TweenHandle); tweens start playing at once and advance in the engine's tween step.
//
//   Tween::Move(door, {0, 3, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete(Callback::Of<&Door::Opened>(this));
//
// The transform shortcuts target the transform: Tween::Kill(transform) finds them, and they end
// quietly when it is destroyed. Tweens with no target end with the scene they were made in.
#include "platform/core/Delegate.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Ease.h"
#include "platform/tween/SequenceHandle.h"
#include "platform/tween/TweenAccessor.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenSystem.h"

#include <cstddef>
#include <type_traits>

namespace platform {

class Object;
class Transform;

enum class RotateMode : uint8_t {
    Fast,          // the shortest turn to the end rotation
    FastBeyond360, // Euler angles interpolated as given: 0 to 720 spins twice
};

namespace detail {
TweenHandle CreateTween(const TweenSystem::Recipe& recipe);
}

namespace Tween {

TweenHandle Move(Transform& transform, Vector3 to, float duration);
TweenHandle MoveX(Transform& transform, float to, float duration);
TweenHandle MoveY(Transform& transform, float to, float duration);
TweenHandle MoveZ(Transform& transform, float to, float duration);
TweenHandle LocalMove(Transform& transform, Vector3 to, float duration);
TweenHandle LocalMoveX(Transform& transform, float to, float duration);
TweenHandle LocalMoveY(Transform& transform, float to, float duration);
TweenHandle LocalMoveZ(Transform& transform, float to, float duration);
// Euler degrees.
TweenHandle Rotate(Transform& transform, Vector3 to, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle LocalRotate(Transform& transform, Vector3 to, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle RotateQuaternion(Transform& transform, Quaternion to, float duration);
TweenHandle LocalRotateQuaternion(Transform& transform, Quaternion to, float duration);
TweenHandle Scale(Transform& transform, Vector3 to, float duration);
TweenHandle Scale(Transform& transform, float to, float duration);

// Swings towards punch and back `vibrato` half swings, losing size until it rests where it began.
// elasticity 0..1: how far the swings go back past the start. Local position, Euler degrees, scale.
TweenHandle PunchPosition(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                          float elasticity = 1);
TweenHandle PunchRotation(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                          float elasticity = 1);
TweenHandle PunchScale(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                       float elasticity = 1);

// Random offsets of up to strength (per axis) that die away and end where it began; vibrato is
// shakes per second, randomness (0..180 degrees) how far each shake strays from swinging straight
// back. Seeded from Random, so seeded runs repeat.
TweenHandle ShakePosition(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                          float randomness = 90);
TweenHandle ShakePosition(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                          float randomness = 90);
TweenHandle ShakeRotation(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                          float randomness = 90);
TweenHandle ShakeRotation(Transform& transform, float duration, float strength = 90, int vibrato = 10,
                          float randomness = 90);
TweenHandle ShakeScale(Transform& transform, float duration, Vector3 strength, int vibrato = 10,
                       float randomness = 90);
TweenHandle ShakeScale(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                       float randomness = 90);

// Moves to `to` in numJumps parabolic hops jumpPower high, landing exactly on `to`.
TweenHandle Jump(Transform& transform, Vector3 to, float jumpPower, int numJumps, float duration);
TweenHandle LocalJump(Transform& transform, Vector3 to, float jumpPower, int numJumps, float duration);

// Any value through a getter and a setter (small trivially copyable callables, such as lambdas
// capturing a pointer or two). Values: float, Vector2, Vector3, Color, Quaternion (turns the
// shorter way). Give it a target with SetTarget when the callables reach into an object.
template <class G, class S>
TweenHandle To(G getter, S setter, const detail::GetterValue<G>& to, float duration);
template <class G, class S>
requires std::is_same_v < detail::GetterValue<G>,
float > TweenHandle Float(G getter, S setter, float to, float duration) {
    return To(getter, setter, to, duration);
}
// A value that lives only in the tween, handed to onValue on every change. A handler bound to an
// object (Delegate<float>::Of<&X::Set>(this)) makes that object the target.
TweenHandle Virtual(float from, float to, float duration, const Delegate<float>& onValue);

SequenceHandle Sequence();

// By target (the object given to a shortcut or to SetTarget); these return how many they ended.
int Kill(const Object& target, bool complete = false);
// withCallbacks false: every tween jumps to its end, but no OnUpdate, sequence or OnComplete callback runs.
int Complete(const Object& target, bool withCallbacks = true);
bool IsTweening(const Object& target); // a playing tween acts on it, parts of sequences included
int KillAll(bool complete = false);
size_t ActiveCount(); // running tweens and sequences, parts of sequences not counted

template <class G, class S>
TweenHandle To(G getter, S setter, const detail::GetterValue<G>& to, float duration) {
    using T = detail::GetterValue<G>;
    static_assert(TweenableValue<T>, "Tween::To animates float, Vector2, Vector3, Color or Quaternion");
    static_assert(std::is_invocable_v<const S&, T>, "Tween::To: the setter must take the getter's value");
    TweenSystem::Recipe recipe;
    recipe.accessor = detail::MakeCallableAccessor<T>(getter, setter);
    recipe.type = TweenValueTraits<T>::TYPE;
    recipe.end = TweenValueTraits<T>::Pack(to);
    recipe.duration = duration;
    return detail::CreateTween(recipe);
}

} // namespace Tween
} // namespace platform
