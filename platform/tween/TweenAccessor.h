#pragma once
// How a tween reads and writes the value it animates: two thunks and a little fixed storage for the
// getter and setter (no heap, so tweens can be created every frame without allocating).
#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace platform {

enum class TweenValueType : uint8_t { Float, Vector2, Vector3, Color, Quaternion };

// Up to four floats: x, y, z, w (or r, g, b, a).
struct TweenValue {
    float v[4] = {0, 0, 0, 0};
};

template <class T> struct TweenValueTraits;
template <> struct TweenValueTraits<float> {
    static constexpr TweenValueType TYPE = TweenValueType::Float;
    static TweenValue Pack(float f) { return {{f, 0, 0, 0}}; }
    static float Unpack(const float* v) { return v[0]; }
};
template <> struct TweenValueTraits<Vector2> {
    static constexpr TweenValueType TYPE = TweenValueType::Vector2;
    static TweenValue Pack(Vector2 p) { return {{p.x, p.y, 0, 0}}; }
    static Vector2 Unpack(const float* v) { return {v[0], v[1]}; }
};
template <> struct TweenValueTraits<Vector3> {
    static constexpr TweenValueType TYPE = TweenValueType::Vector3;
    static TweenValue Pack(Vector3 p) { return {{p.x, p.y, p.z, 0}}; }
    static Vector3 Unpack(const float* v) { return {v[0], v[1], v[2]}; }
};
template <> struct TweenValueTraits<Color> {
    static constexpr TweenValueType TYPE = TweenValueType::Color;
    static TweenValue Pack(Color c) { return {{c.r, c.g, c.b, c.a}}; }
    static Color Unpack(const float* v) { return {v[0], v[1], v[2], v[3]}; }
};
template <> struct TweenValueTraits<Quaternion> {
    static constexpr TweenValueType TYPE = TweenValueType::Quaternion;
    static TweenValue Pack(Quaternion q) { return {{q.x, q.y, q.z, q.w}}; }
    static Quaternion Unpack(const float* v) { return {v[0], v[1], v[2], v[3]}; }
};

template <class T>
concept TweenableValue = requires {
    TweenValueTraits<T>::TYPE;
};

struct TweenAccessor {
    static constexpr size_t STORAGE = 64;
    // target: the tween's target when it has one (alive), otherwise null.
    using Read = void (*)(Object* target, const void* storage, float* out);
    using Write = void (*)(Object* target, const void* storage, const float* in);

    Read read = nullptr;
    Write write = nullptr;
    alignas(std::max_align_t) unsigned char storage[STORAGE] = {};

    template <class T> T& Slot(size_t offset = 0) {
        return *std::launder(reinterpret_cast<T*>(storage + offset));
    }
    template <class T> static const T& Slot(const void* storage, size_t offset = 0) {
        return *std::launder(reinterpret_cast<const T*>(static_cast<const unsigned char*>(storage) + offset));
    }
};

namespace detail {

inline constexpr size_t TWEEN_CALLABLE = TweenAccessor::STORAGE / 2;

template <class F> void CheckTweenCallable() {
    static_assert(sizeof(F) <= TWEEN_CALLABLE, "Tween: the getter or setter captures too much; capture less");
    static_assert(std::is_trivially_copyable_v<F>,
                  "Tween: getter and setter captures must be trivially copyable");
    static_assert(alignof(F) <= alignof(std::max_align_t), "Tween: over-aligned capture");
}

// A setter and a getter stored side by side, the setter first: it is what every frame reads.
template <class T, class G, class S> struct CallableAccess {
    static void Read(Object*, const void* storage, float* out) {
        const TweenValue packed =
            TweenValueTraits<T>::Pack(TweenAccessor::Slot<G>(storage, TWEEN_CALLABLE)());
        for (int i = 0; i < 4; ++i)
            out[i] = packed.v[i];
    }
    static void Write(Object*, const void* storage, const float* in) {
        TweenAccessor::Slot<S>(storage)(TweenValueTraits<T>::Unpack(in));
    }
};

template <class T, class G, class S> TweenAccessor MakeCallableAccessor(G getter, S setter) {
    CheckTweenCallable<G>();
    CheckTweenCallable<S>();
    TweenAccessor accessor;
    new (accessor.storage) S(setter);
    new (accessor.storage + TWEEN_CALLABLE) G(getter);
    accessor.read = &CallableAccess<T, G, S>::Read;
    accessor.write = &CallableAccess<T, G, S>::Write;
    return accessor;
}

template <class G> using GetterValue = std::decay_t<std::invoke_result_t<const G&>>;

} // namespace detail

} // namespace platform
