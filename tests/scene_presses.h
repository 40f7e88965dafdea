#pragma once
// Presses the scene tests make the way a player would: a control found by its bound operation, and
// the board's start tile.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/engine.h"
#include "engine/play_targets.h"
#include "engine/shown_controls.h"
#include "harness/headless_runner.h"

namespace tests {

// A tap on the control bound to `operation` (and `argument`), then two frames for its effect.
inline void clickControl(engine::Engine& e, engine::HeadlessRunner& runner,
                         std::string_view operation, std::string_view argument = {}) {
    const auto p = engine::controlPoint(e, operation, argument);
    ASSERT_TRUE(p) << operation << " " << argument;
    runner.press(90, *p);
    runner.frame();
    runner.release(90, *p);
    runner.frames(2);
}

// Taps the start tile, again should the board not take the first tap yet, until play runs.
inline void pressStartTile(engine::Engine& e, engine::HeadlessRunner& runner) {
    for (int tries = 0; tries < 10; ++tries) {
        ASSERT_TRUE(
            runner.runUntil([&] { return e.playTargets() && e.playTargets()->startPoint(); }, 300));
        const engine::Vec2 start = *e.playTargets()->startPoint();
        runner.press(1, start);
        runner.frame();
        runner.release(1, start);
        runner.frames(10);
        if (!e.playTargets()->startPoint()) break;
    }
}

}  // namespace tests
