#pragma once
// The short tile's press feedback: its press flash turns a faint white.
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace com::velut::tolvek {

// Binds the feedback to the tile's press. The press already vibrates by the player's setting, so
// the binding shows the colour alone.
void addShortTileFeedback(engine::GameObject& tile, engine::Image& flash,
                          engine::EventTrigger& press);

// The board's short-tile template with the feedback added to every copy, after what the board
// builds (so the press calls the tile first, then the feedback). Its body is child 0 (with the
// press), its press flash child 1.
engine::Template withShortTileFeedback(engine::Template tile);

}  // namespace com::velut::tolvek
