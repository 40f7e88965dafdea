#pragma once
// The gameplay scene's head-up display, as one part of the scene: built after the board, on its
// canvas.
#include "engine/engine.h"
#include "field/BoardParts.h"

namespace com::velut::tolvek {

// The score in large digits with its punch and the score text's owner, the song's progress bar
// with its star marks, the three crown bars, the totals of lives, gems, stars and crowns, the
// four celebration groups, the three stage announcements, the board's particles and the final
// celebration; hands them to the board's controller (and the crown bars to its scrolling panel).
void buildRunHud(engine::Engine& engine, const BoardParts& board);

}  // namespace com::velut::tolvek
