#pragma once
// The JSON report of `tolvek --headless`: the open scene's state and the store, composed of the
// fragments each subsystem writes of its own fields (a part that is not loaded writes none).
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/report.h"

namespace com::velut::tolvek::scenes {

// The engine's, the song loader's, the game logic's, the piano's, the run's, its panels', the
// advert service's, the menu's, the music's, the song list's, the gift's, the notifications' and
// the hand's fragments (the hand's without snapshots or tiles: the runner adds its own).
engine::Report gameplaySceneReport();
nlohmann::json gameplayReport(engine::Engine& engine);

// The fragments a store journal reads the run's phases from, built every frame: the board's, the
// run panels', the advert service's and the gift's.
engine::Report phasesReport();

}  // namespace com::velut::tolvek::scenes
