#pragma once
// Lays the start tile's face into a board column: the tile is placed at c x 272 (c = 0..3) from
// the line root's origin, and its face goes to the centre of column c.
#include "engine/engine.h"

namespace com::velut::tolvek {

class StartTileLayout : public engine::Component {
  public:
    engine::Ref<engine::GameObject> face;

    void start() override { Place(); }
    void update() override { Place(); }

  private:
    void Place();
};

}  // namespace com::velut::tolvek
