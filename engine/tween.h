#pragma once
// Placeholder until tweens land.
namespace engine {
class TweenRunner {
public:
    void update(double scaledDelta, double realDelta);
};
}  // namespace engine
