#include "effects/ChangeScale.h"

#include "effects/RealTimeWait.h"
#include "engine/random.h"
#include "engine/tween.h"

namespace com::velut::tolvek {

void ChangeScale::start() {
    startRoutine(grow(engine::Random::range(kMinGrowDelay, kMaxGrowDelay)));
}

engine::Routine ChangeScale::grow(double delay) {
    co_await waitRealFrames(delay);
    const float size = engine::Random::range(kMinScale, kMaxScale);
    engine().tweens().scale(gameObject(), size, kTweenSeconds).setRealTime().setLink(*this);
    startRoutine(shrink(engine::Random::range(kMinShrinkDelay, kMaxShrinkDelay)));
}

engine::Routine ChangeScale::shrink(double delay) {
    co_await waitRealFrames(delay);
    engine().tweens().scale(gameObject(), 0.0f, kTweenSeconds).setRealTime().setLink(*this);
    startRoutine(grow(engine::Random::range(kMinGrowDelay, kMaxGrowDelay)));
}

}  // namespace com::velut::tolvek
