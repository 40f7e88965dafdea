#pragma once
// The gameplay scene's fail, revive and results parts, as one part of the scene: built after the
// board and its head-up display (buildRunHud), on the board's canvas.
#include "engine/engine.h"
#include "field/BoardParts.h"

namespace com::velut::tolvek {

// The board's three backgrounds and its dead land (the background's press is the wrong tap), the
// end bar's detection, the start prompt, the defender over the board, the revive offer, the
// countdown, the results with the gem reward and their controls, the songs suggested after the
// final stage and the no-more-lives panel; wires them to the board's controller.
void buildRunPanels(engine::Engine& engine, const BoardParts& board);

}  // namespace com::velut::tolvek
