/*
 * Advances the frame clock and exposes it through static accessors that read the state of the
 * current engine. advance() clamps the real delta, scales it, and feeds both the running clocks
 * and the fixed-step accumulator.
 */
#include "engine/time.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

void TimeState::advance(double realDelta) {
    // A two-second stall counts as 0.1 s and a negative delta as 0, so unscaledTime never runs
    // backwards.
    unscaledDeltaTime = std::clamp(realDelta, 0.0, kMaxFrameTime);
    deltaTime = unscaledDeltaTime * timeScale;
    // A short exponential average; it follows the time scale because it averages scaled time.
    smoothDeltaTime =
        frameCount == 0 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2;
    // The average alone would only decay while time is stopped, from 0.016 to 0.0128 and so on.
    if (timeScale == 0) smoothDeltaTime = 0;
    time += deltaTime;
    unscaledTime += unscaledDeltaTime;
    fixedAccumulator += deltaTime;
    ++frameCount;
}

float Time::deltaTime() {
    const TimeState& t = Engine::current().time();
    // During a fixed step callers get the step length, not the frame's delta.
    return static_cast<float>(t.inFixedStep ? TimeState::kFixedStep : t.deltaTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(Engine::current().time().unscaledDeltaTime);
}
float Time::smoothDeltaTime() {
    return static_cast<float>(Engine::current().time().smoothDeltaTime);
}
float Time::time() {
    return static_cast<float>(Engine::current().time().time);
}
double Time::timeAsDouble() {
    return Engine::current().time().time;
}
float Time::unscaledTime() {
    return static_cast<float>(Engine::current().time().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(Engine::current().realtimeSinceStartup());
}
double Time::realtimeSinceStartupAsDouble() {
    return Engine::current().realtimeSinceStartup();
}
float Time::timeScale() {
    return static_cast<float>(Engine::current().time().timeScale);
}
void Time::setTimeScale(float scale) {
    // Negative scales and NaN both become 0.
    Engine::current().time().timeScale = std::max(0.0f, scale);
}
std::int64_t Time::frameCount() {
    return Engine::current().time().frameCount;
}

}  // namespace engine
