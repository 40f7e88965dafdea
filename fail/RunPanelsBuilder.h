#pragma once
// The gameplay scene's fail, revive and results parts, as one part of the scene: built after the
// board and its head-up display (buildRunHud), on the board's canvas.
#include <array>

#include "engine/engine.h"
#include "engine/ui.h"
#include "field/BoardParts.h"

namespace com::velut::tolvek {

// What the panels take of the run's head-up display.
struct RunPanelsFromHud {
    engine::Ref<engine::GameObject> hooray;          // the final celebration
    engine::Ref<engine::GameObject> boardParticles;  // brought to life by the dead land with play
};

// What the panels built that the run's progress shows as it scores the run.
struct RunResultsParts {
    engine::Ref<engine::GameObject> results;  // the results panel
    engine::Ref<engine::Text> score;
    engine::Ref<engine::GameObject> stars;
    engine::Ref<engine::GameObject> crowns;
    std::array<engine::Ref<engine::GameObject>, 3> starIcons;
    std::array<engine::Ref<engine::GameObject>, 3> crownIcons;
    engine::Ref<engine::GameObject> finalResults;  // the songs offered after the final stage
};

// The board's three backgrounds and its dead land (the background's press is the wrong tap), the
// end bar's detection, the start prompt, the defender under the tiles, the revive offer, the
// countdown, the results with the gem reward and their controls, the songs suggested after the
// final stage and the no-more-lives panel. The dead land and the end bar listen to the run's
// signals; the results are handed back for the run's progress.
RunResultsParts buildRunPanels(engine::Engine& engine, const BoardParts& board,
                               const RunPanelsFromHud& hud);

}  // namespace com::velut::tolvek
