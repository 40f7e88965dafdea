#include "effects/ChangeScale.h"

#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace com::velut::tolvek {

void ChangeScale::start() {
    startRoutine(grow(engine::Random::range(kMinGrowDelay, kMaxGrowDelay)));
}

// Each wait adds the real frame time once a frame until it reaches the delay, so the decoration
// goes on while the game is frozen. (Written out in each step: clang 14 cannot build a coroutine
// outside a class with the sanitizers on.)
engine::Routine ChangeScale::grow(double delay) {
    for (double waited = 0; waited < delay; waited += engine::Time::unscaledDeltaTime())
        co_await engine::NextFrame{};
    const float size = engine::Random::range(kMinScale, kMaxScale);
    engine().tweens().scale(gameObject(), size, kTweenSeconds).setRealTime().setLink(*this);
    startRoutine(shrink(engine::Random::range(kMinShrinkDelay, kMaxShrinkDelay)));
}

engine::Routine ChangeScale::shrink(double delay) {
    for (double waited = 0; waited < delay; waited += engine::Time::unscaledDeltaTime())
        co_await engine::NextFrame{};
    engine().tweens().scale(gameObject(), 0.0f, kTweenSeconds).setRealTime().setLink(*this);
    startRoutine(grow(engine::Random::range(kMinGrowDelay, kMaxGrowDelay)));
}

}  // namespace com::velut::tolvek
