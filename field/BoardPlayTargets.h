#pragma once
// The board as a hand sees it: the start tile, the tiles on the line root and the empty board,
// in screen pixels. Registered on the engine by buildBoard, so the autoplayer, scripts and keys
// press the real tiles.
#include "engine/engine.h"
#include "engine/play_targets.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class NoteSimple;

class BoardPlayTargets : public engine::Component, public engine::PlayTargets {
  public:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::GameObject> background;  // the board's rect
    engine::Ref<engine::GameObject> lineRoot;
    engine::Ref<engine::GameObject> startFace;

    std::optional<engine::Vec2> startPoint() const override;
    std::optional<engine::Vec2> tilePoint(int pass, int index) const override;
    std::optional<engine::Vec2> columnPoint(int column) const override;
    std::optional<engine::Rect> boardRect() const override;
    std::vector<engine::PlayTile> tiles() const override;
    std::vector<engine::PlayTile> reachableTiles() const override;
    bool hasTiles() const override;
    // The row of the unpressed tile under the point sounds its first notes now, through the piano.
    bool soundPressNow(engine::Vec2 point) override;

  private:
    // The object's rect in screen pixels.
    std::optional<engine::Rect> screenRect(const engine::GameObject& o) const;
    // Every tile on the line root with its screen rect; with `nearView`, only those the board
    // finds over its view (found by height, not by walking the line root).
    std::vector<std::pair<engine::PlayTile, engine::Rect>> placed(bool nearView = false) const;
    // The tile as a hand sees it; none when it is not shown.
    std::optional<std::pair<engine::PlayTile, engine::Rect>> seen(const engine::GameObject& child,
                                                                  const NoteSimple& note,
                                                                  const engine::Rect& board) const;
};

}  // namespace com::velut::tolvek
