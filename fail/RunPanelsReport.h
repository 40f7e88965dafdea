#pragma once
// The revive offer's and the results' fields of the headless report.
#include "engine/report.h"

namespace com::velut::tolvek {

// "panels": which of the offer, the notice, the countdown, the results and their controls are
// shown ("reviveOffer", "noGems", "countdown", "results", "finalResults", "compan", "home",
// "replay", "replayInteractable"); "resultsTexts": the results' "score", "best" and "gems".
void addRunPanelsReport(engine::Report& report);

}  // namespace com::velut::tolvek
