#pragma once
// A perfect player on a board's play targets (engine/play_targets.h). Before each frame it looks at
// the board as the last frame left it and says what its fingers do in the coming frame:
//   - it presses the start tile as soon as the board has tiles and the start tile is shown;
//   - once play runs (the start tile gone, time scale above 0) it presses each pressable tile when
//     its centre has come down to a line a third of the way up the board, a new finger per tile;
//   - it lets a short tile go the next frame and holds a long tile until its bar is full (or the
//     tile is no longer on the board).
// It plays every pass alike (the song and the endless stages). A hold bar fills while the primary
// pointer is held and stops for good when the primary pointer is lifted, and the primary pointer is
// the finger that went down first: so while a bar fills, every finger that went down before the
// one holding it stays down until the bar is full. A tile it pressed that the board does not show
// as pressed two frames later (a press that something took away) is pressed again with a new
// finger. Tiles named with miss() are left alone.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/input.h"
#include "engine/play_targets.h"

namespace engine {

class Autoplayer {
  public:
    static constexpr int kFirstFinger = 100;  // above script and click fingers
    static constexpr int kRetryFrames = 2;

    // While off it presses nothing; turning it off lets go of every finger it holds.
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    void miss(int pass, int index) { missed_.insert({pass, index}); }

    // Appends the coming frame's finger events to `out`. `running`: the game's time scale is above
    // 0 (a frozen board's tiles are not played, so its overlays are not pressed by chance; the
    // start tile is). No targets: only lets go of what it holds.
    void plan(const PlayTargets* targets, bool running, double timestamp,
              std::vector<InputEvent>& out);

    int pressesMade() const { return presses_; }
    int fingersDown() const { return static_cast<int>(held_.size()); }

  private:
    struct Held {
        int finger = 0;
        Vec2 point;
        std::optional<std::pair<int, int>> tile;  // none: the start tile
        bool longTile = false;
        int order = 0;  // presses made before it
    };

    bool enabled_ = true;
    std::set<std::pair<int, int>> missed_;
    std::vector<Held> held_;
    std::map<std::pair<int, int>, std::int64_t> tried_;  // the plan each tile was last pressed in
    std::int64_t plans_ = 0;
    int nextFinger_ = kFirstFinger;
    int presses_ = 0;
};

}  // namespace engine
