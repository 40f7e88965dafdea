#pragma once
// The gameplay scene's pause: its panel (Resume, Home, Quit) over everything on the board's canvas,
// and the component that answers the back key and the loss of focus (fail/PausePanel.h). Built
// after the run's panels, whose offer, countdown and results it leaves to them.
#include "engine/engine.h"
#include "field/BoardParts.h"

namespace com::velut::tolvek {

class PausePanel;

engine::Ref<PausePanel> buildPausePanel(engine::Engine& engine, const BoardParts& board);

}  // namespace com::velut::tolvek
