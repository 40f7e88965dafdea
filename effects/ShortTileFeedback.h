#pragma once
// The short tile template's press feedback: its press flash turns a faint white.
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace com::velut::tolvek {

// Binds the feedback to the tile's press. The press already vibrates by the player's setting, so
// the binding shows the colour alone.
void addShortTileFeedback(engine::GameObject& tile, engine::Image& flash,
                          engine::EventTrigger& press);

}  // namespace com::velut::tolvek
