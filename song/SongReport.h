#pragma once
// The song loader's fields of the headless report.
#include "engine/report.h"

namespace com::velut::tolvek {

// "rows" (of the loaded song) and "songLoadError" (why it did not load, else null).
void addSongReport(engine::Report& report);

}  // namespace com::velut::tolvek
