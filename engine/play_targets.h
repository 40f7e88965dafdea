#pragma once
// What a player's hand needs to know of a board: where the start tile is, where a tile or a
// column can be pressed, and the tiles on the board. The game implements it on a component of the
// scene that has a board and registers that component on the engine when it builds the scene:
//
//   class BoardTargets : public engine::Component, public engine::PlayTargets { ... };
//   auto& targets = boardObject.addComponent<BoardTargets>();
//   engine.setPlayTargets(targets.ref<engine::Component>());
//
// engine.playTargets() then reads it (none while no such scene is loaded: the registration goes
// with its component). The headless runner's script and autoplayer, the desktop's keys and the
// report's tile list press through it. Every point is in screen pixels, origin bottom left, like
// finger events.
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render.h"

namespace engine {

struct PlayTile {
    int pass = 0;   // 0 the song, 1 to 3 the endless stages
    int index = 0;  // generation index within its pass
    int column = 0;
    Vec2 local;  // its position in the line root's units
    float height = 0;
    std::string type;  // the row's tile type, by the game's name for it
    std::string tag;   // its object's tag
    bool longTile = false;
    bool pressed = false;
    bool barFull = false;    // a long tile's hold bar is full; false for a short tile
    bool pressable = false;  // enough of it lies on the board to take a press
    Vec2 screen;             // its centre
};

class PlayTargets {
  public:
    virtual ~PlayTargets() = default;

    // The start tile's centre while it is shown; none otherwise.
    virtual std::optional<Vec2> startPoint() const = 0;
    // The centre of the tile with generation index `index` of pass `pass` while it exists and is
    // pressable (pressed or not); none otherwise.
    virtual std::optional<Vec2> tilePoint(int pass, int index) const = 0;
    // Where a press in column 0 to 3 goes: the centre of the lowest pressable tile of the column
    // that is not pressed yet, else a point of the empty board in that column (a wrong tap). None
    // without a board or for another column.
    virtual std::optional<Vec2> columnPoint(int column) const = 0;
    // The board's rect on the screen; none without a board.
    virtual std::optional<Rect> boardRect() const = 0;
    // Every tile on the board, of any pass, in any order.
    virtual std::vector<PlayTile> tiles() const = 0;
    // The tiles a hand can reach now: at least every pressable one and every one over the board,
    // in any order. A board whose song is long answers it without visiting every tile, so a hand
    // asks this every frame and tiles() only for a report.
    virtual std::vector<PlayTile> reachableTiles() const { return tiles(); }
    // Whether the board has any tile at all.
    virtual bool hasTiles() const { return !tiles().empty(); }
    // A finger has just gone down at `point`, between frames: start at once the sound the coming
    // frame's handling of that press would start, so the player hears it within one audio buffer
    // rather than after the wait for the frame. That handling then skips what already sounded.
    // True when something sounded. The desktop calls it as a press arrives; headless runs never do.
    virtual bool soundPressNow(Vec2 point) {
        (void)point;
        return false;
    }
};

}  // namespace engine
