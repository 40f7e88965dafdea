#pragma once
// --realtime: the frames of a headless run paced in wall time, each taking its frame time, so
// that the run lasts as long as a player's would and a kill at a random moment can land anywhere
// in it. The run itself does not change: its clocks still count the fixed frame times.
#include <chrono>
#include <thread>

namespace desktop {

class WallPace {
  public:
    WallPace() = default;  // not paced
    // Paced from `fromSeconds` of the run on; the frames before run at full speed, which brings a
    // long script to its moment quickly.
    explicit WallPace(double fromSeconds) : on_(true), from_(fromSeconds) {}

    // After a frame, `elapsed` seconds of frames into the run: waits until they are due.
    void afterFrame(double elapsed) {
        if (!on_ || elapsed + 1e-9 < from_) return;
        const Clock::time_point now = Clock::now();
        if (!started_) {
            started_ = true;
            origin_ = now;
            base_ = elapsed;
            return;
        }
        // Due from the first paced frame: frames after a late one catch up, so the run as a whole
        // keeps to the wall clock.
        const auto due = origin_ + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(elapsed - base_));
        if (due > now) std::this_thread::sleep_until(due);
    }

  private:
    using Clock = std::chrono::steady_clock;
    bool on_ = false;
    double from_ = 0;
    bool started_ = false;
    Clock::time_point origin_;
    double base_ = 0;
};

}  // namespace desktop
