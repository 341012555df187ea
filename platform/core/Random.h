#pragma once
// The engine's random source: seedable, so the same seed and the same inputs play the same game.
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <random>

namespace platform {

class RandomSource {
public:
    explicit RandomSource(uint32_t seed = 12345) : engine(seed) {}
    void Seed(uint32_t seed) { engine.seed(seed); }
    float Value();                        // [0, 1)
    float Range(float min, float max);    // [min, max)
    int Range(int min, int maxExclusive); // [min, maxExclusive); min when the range is empty
    Vector2 InsideUnitCircle();           // uniform over the disc
    Vector3 OnUnitSphere();

private:
    std::mt19937 engine;
};

// What game code calls.
class Random {
public:
    static void InitState(uint32_t seed);
    static float Value();
    static float Range(float min, float max);
    static int Range(int min, int maxExclusive);
    static Vector2 InsideUnitCircle();
    static Vector3 OnUnitSphere();
};

} // namespace platform
