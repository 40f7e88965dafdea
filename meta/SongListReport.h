#pragma once
// The song list's fields of the headless report.
#include "engine/report.h"

namespace com::velut::tolvek {

// "songList": one entry per row of the scene's list, in row order: `key`, `shown` (the row is on
// the screen), `unlocked` ("Gpb" + row is stored), and what the row itself shows: `playButton`,
// `gemsButton`, `advertButton`, `stars` and `crowns` (filled marks), `favourite` (the favourite
// heart). Written only while a song list exists.
void addSongListReport(engine::Report& report);

}  // namespace com::velut::tolvek
