#pragma once
// The board's fields in the headless report: whether the board scrolls and its speed factor.
#include "engine/report.h"

namespace com::velut::tolvek {

void addBoardReport(engine::Report& report);

}  // namespace com::velut::tolvek
