/*
 * Draws numbers from a seeded generator and shapes them into ranges, disc points and sphere
 * points; the static Random functions forward to the current engine's source. Each draw advances
 * the shared state, so adding or reordering calls changes later results for the same seed.
 */
#include "platform/core/Random.h"

#include "platform/core/Engine.h"

#include <cmath>

namespace platform {

float RandomSource::Value() {
    // 24 random bits give every float in [0, 1) the same spacing.
    return static_cast<float>(engine() >> 8) * (1.0f / 16777216.0f);
}

float RandomSource::Range(float min, float max) {
    return min + (max - min) * Value();
}

int RandomSource::Range(int min, int maxExclusive) {
    // An empty range returns before the generator is touched, so it uses up no draw; Range(2, 5)
    // gives 2, 3 or 4.
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(engine);
}

Vector2 RandomSource::InsideUnitCircle() {
    // Square root of a uniform radius keeps the density even over the area.
    float r = std::sqrt(Value());
    float a = Value() * 6.28318530718f;
    return {r * std::cos(a), r * std::sin(a)};
}

Vector3 RandomSource::OnUnitSphere() {
    // Equal steps in z cover equal areas of a sphere, so a uniform z is uniform over the surface;
    // z = 0.6 gives a ring of radius 0.8.
    float z = Range(-1.0f, 1.0f);
    float a = Value() * 6.28318530718f;
    float r = std::sqrt(1 - z * z);
    return {r * std::cos(a), r * std::sin(a), z};
}

void Random::InitState(uint32_t seed) {
    Engine::Current().GetRandom().Seed(seed);
}
float Random::Value() {
    return Engine::Current().GetRandom().Value();
}
float Random::Range(float min, float max) {
    return Engine::Current().GetRandom().Range(min, max);
}
int Random::Range(int min, int maxExclusive) {
    return Engine::Current().GetRandom().Range(min, maxExclusive);
}
Vector2 Random::InsideUnitCircle() {
    return Engine::Current().GetRandom().InsideUnitCircle();
}
Vector3 Random::OnUnitSphere() {
    return Engine::Current().GetRandom().OnUnitSphere();
}

} // namespace platform
