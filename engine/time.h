#pragma once
// Frame time of the live engine. Scaled time stops at time scale 0; real time does not.
#include <cstdint>

namespace engine {

struct TimeState {
    static constexpr double kFixedStep = 0.02;    // seconds of scaled time per fixed step
    static constexpr double kMaxFrameTime = 0.1;  // a stall moves the board at most this far
    static constexpr int kMaxFixedStepsPerFrame = 8;

    double timeScale = 1.0;
    double deltaTime = 0;          // scaled, after the clamp
    double unscaledDeltaTime = 0;  // real, after the clamp
    double smoothDeltaTime = 0;    // follows the scaled frame time; 0 at time scale 0
    double time = 0;               // scaled time since start-up
    double unscaledTime = 0;
    double fixedAccumulator = 0;
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    bool inFixedStep = false;

    // Advances by one frame of real time.
    void advance(double realDelta);
};

struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float smoothDeltaTime();
    static float fixedDeltaTime() { return static_cast<float>(TimeState::kFixedStep); }
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float timeScale();
    static void setTimeScale(float scale);
    static std::int64_t frameCount();
};

}  // namespace engine
