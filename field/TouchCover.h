#pragma once
// One finger of the per-finger registry: its phase and screen position.
#include <cstdint>

#include "engine/input.h"
#include "engine/math.h"

namespace com::velut::tolvek {

struct TouchCover {
    engine::TouchPhase phase = engine::TouchPhase::Canceled;
    engine::Vec3 position{};
    int32_t fingerId = 0;

    TouchCover() = default;
    explicit TouchCover(int32_t finger) : fingerId(finger) {}
    void Reset() {}
};

}  // namespace com::velut::tolvek
