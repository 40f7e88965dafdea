#pragma once
// The song loader's fields of the headless report.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/report.h"

namespace com::velut::tolvek {

struct SongTileData;

// "rows" (of the loaded song) and "songLoadError" (why it did not load, else null).
void addSongReport(engine::Report& report);

// Those fields for a song as the loader left it: `song` when it loaded, else none and the reason.
nlohmann::json songReportFields(const SongTileData* song, const std::string& loadError);

}  // namespace com::velut::tolvek
