#pragma once
// The game logic's fields of the headless report.
#include "engine/report.h"

namespace com::velut::tolvek {

// "ticksPerTile", "speedModifier", "speedRatio", "isInit", "tileRowHeight",
// "lastDualTileIndex", "numTileGenerated".
void addGameplayReport(engine::Report& report);

}  // namespace com::velut::tolvek
