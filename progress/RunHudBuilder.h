#pragma once
// The gameplay scene's head-up display, as one part of the scene: built after the board, on its
// canvas.
#include "engine/engine.h"
#include "fail/RunPanelsBuilder.h"
#include "field/BoardParts.h"

namespace com::velut::tolvek {

class RunProgress;

// What the head-up display hands the parts after it.
struct RunHudParts {
    engine::Ref<RunProgress> progress;  // the run's progress, on the board's canvas
    engine::Ref<engine::GameObject> score;
    engine::Ref<engine::GameObject> hooray;
    engine::Ref<engine::GameObject> boardParticles;

    RunPanelsFromHud forPanels() const { return {hooray, boardParticles}; }
};

// The score in large digits with its punch and the score text's owner, the song's progress bar
// with its star marks, the three crown bars, the totals of lives, gems, stars and crowns, the
// four celebration groups, the three stage announcements, the board's particles and the final
// celebration; and the run's progress over them, listening to the board's run signals (the crown
// bars also go to the board's scrolling panel).
RunHudParts buildRunHud(engine::Engine& engine, const BoardParts& board);

// Hands the results the panels built to the run's progress, which shows them as it scores the run
// (and the results' stars to the scrolling panel, which shows them in the first endless stage).
void showRunResults(const RunHudParts& hud, const BoardParts& board,
                    const RunResultsParts& results);

}  // namespace com::velut::tolvek
