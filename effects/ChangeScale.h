#pragma once
// A pop-up decoration: grows to a small random size after a few seconds, stays a while, shrinks
// away and comes back, in real time. Disabling it stops it for good.
#include "engine/engine.h"
#include "engine/routine.h"

namespace com::velut::tolvek {

class ChangeScale : public engine::Component {
  public:
    static constexpr float kMinGrowDelay = 5, kMaxGrowDelay = 10;
    static constexpr float kMinShrinkDelay = 15, kMaxShrinkDelay = 40;
    static constexpr float kMinScale = 0.15f, kMaxScale = 0.4f;
    static constexpr double kTweenSeconds = 0.4;

    void start() override;
    void onDisable() override { stopAllRoutines(); }

  private:
    engine::Routine grow(double delay);
    engine::Routine shrink(double delay);
};

}  // namespace com::velut::tolvek
