#pragma once
// A strip along the top of every screen saying that nothing of this session is kept: the store
// could not use its file (most often another copy of the game holds it). The log says it too,
// but a player does not read the log, and would otherwise play for gems that vanish.
#include <string>

#include "engine/engine.h"

namespace com::velut::tolvek::scenes {

// Over every scene and across scene loads, for the whole session; it takes no presses.
void showProgressNotKept(engine::Engine& e, const std::string& message);

}  // namespace com::velut::tolvek::scenes
