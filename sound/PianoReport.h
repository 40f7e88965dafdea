#pragma once
// The piano's fields of the headless report.
#include "engine/report.h"

namespace com::velut::tolvek {

// "pianoLoaded" and "pianoSamples" (keys with a sample that sounds).
void addPianoReport(engine::Report& report);

}  // namespace com::velut::tolvek
