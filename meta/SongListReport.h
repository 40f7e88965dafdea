#pragma once
// The song list's fields of the headless report.
#include "engine/report.h"

namespace com::velut::tolvek {

// "songList": one entry per row of the scene's list, in row order: `key`, `shown` (the row is on
// the list, shown by its tab; it may be scrolled out of the viewport), `inView` (some of it shows
// in the list's viewport), `unlocked` ("Unlocked" + its key is stored), and what the row itself
// shows: `playButton`, `gemsButton`, `advertButton`, `stars` and `crowns` (filled marks),
// `favourite` (the favourite heart). Written only while a song list exists.
void addSongListReport(engine::Report& report);

}  // namespace com::velut::tolvek
