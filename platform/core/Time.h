#pragma once
// Game time as the engine keeps it, and the static accessors game code reads.
#include <cstdint>

namespace platform {

struct Clock {
    double time = 0;         // scaled seconds since start
    double unscaledTime = 0; // real seconds since start
    double fixedTime = 0;    // scaled seconds of physics steps taken
    float deltaTime = 0;     // scaled duration of this frame (the step length inside a physics step)
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f; // at most this much of physics steps per frame
    double physicsAccumulator = 0;
    int64_t frameCount = 0;
    int64_t physicsStepCount = 0;
    bool inPhysicsStep = false;
};

class Time {
public:
    static float DeltaTime(); // inside a physics step: the step length
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static double Now(); // scaled time since start
    static double UnscaledNow();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static int64_t FrameCount();
};

} // namespace platform
