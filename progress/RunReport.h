#pragma once
// The run's fields of the headless report: score, progress, stages and what the run earned.
#include "engine/report.h"

namespace com::velut::tolvek {

// "score", "highScore", "progress" (the song's bar), "crownBars" (3 fills), "stage" (0 the song,
// 1-3 the endless stages), "flags", "runsScored" and "lastRun" ("stars", "crowns").
void addRunReport(engine::Report& report);

}  // namespace com::velut::tolvek
