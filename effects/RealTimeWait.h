#pragma once
// A wait counted the way the decorations count theirs: the real frame time added once a frame
// until the total reaches the delay, so they go on while the game is frozen.
#include "engine/routine.h"
#include "engine/time.h"

namespace com::velut::tolvek {

inline engine::Routine waitRealFrames(double delay) {
    double waited = 0;
    while (waited < delay) {
        co_await engine::NextFrame{};
        waited += engine::Time::unscaledDeltaTime();
    }
}

}  // namespace com::velut::tolvek
