#pragma once
// The report's fields of the hand and the board's targets: "vibrations" (each one's length in
// milliseconds, "default" for the device's own pattern), "snapshots" (each the report at a
// script's `snapshot` line, with its "label"), "tilesOnBoard" and, when asked for, "tiles": each
// tile's pass, index, column, x, y (line root units), height, type, tag, pressed and its centre
// on the screen, screenX and screenY, in pixels from the top left; "controls": every shown control
// a press can reach, one entry per bound operation: object, operation, argument, screenX, screenY
// (pixels from the top left).
#include <nlohmann/json.hpp>

#include "engine/report.h"

namespace engine {

// `snapshots`: those the run's hand took (harness/play_driver.h), read when the report is built;
// none: an empty list.
void addPlayReport(Report& report, const nlohmann::json* snapshots = nullptr,
                   bool withTiles = false);

}  // namespace engine
