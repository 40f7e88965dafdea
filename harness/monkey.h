#pragma once
// A monkey: random things a person and bad luck do to the game, one step at a time. Each step is
// script actions (harness/play_script.h) at frame offsets, so a run prints as a script that
// replays it exactly. Steps: presses, moves and releases of up to five fingers at random points
// and on random shown controls, long holds, the board's keys, wall-clock jumps either way, focus
// lost and regained, advert network outcomes and the internet, the frame time changing between
// 1/120 and 1/20 s, the autoplayer for a stretch, and an advert on the screen skipped or watched
// to its end. Its draws come from a generator of its own, so the game's own generator sees the
// same draws whether the monkey runs or its script replays.
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "harness/play_script.h"

namespace engine {

struct MonkeyStep {
    struct Timed {
        int frame = 0;  // run before this frame of the step, from 0
        ScriptAction action;
    };
    std::string what;  // for the log
    std::vector<Timed> actions;
    int frames = 1;  // how many frames the step lasts, at least 1
    // When set: the step lasts until a shown control calls this operation (at most `frames`
    // frames), which is then pressed and released.
    std::string waitForControl;
};

class Monkey {
  public:
    static constexpr int kFingers = 5;
    static constexpr double kMinFrameTime = 1.0 / 120;
    static constexpr double kMaxFrameTime = 1.0 / 20;

    explicit Monkey(std::uint64_t seed) : random_(seed) {}

    // The next step, for what the engine shows now. Action times are left 0: the runner stamps
    // them when they run.
    MonkeyStep next(Engine& engine);

  private:
    int uniform(int lo, int hi);  // lo..hi inclusive
    double real(double lo, double hi);
    bool chance(double p) { return real(0, 1) < p; }
    Vec2 randomPoint(const Engine& engine);
    std::optional<int> freeFinger();
    std::optional<int> downFinger();
    ScriptAction press(int finger, Vec2 topLeft);
    ScriptAction release(int finger);
    void tap(MonkeyStep& step, int finger, Vec2 topLeft, int holdFrames);

    std::mt19937_64 random_;
    std::array<bool, kFingers> down_{};  // which of the monkey's fingers are down
};

}  // namespace engine
