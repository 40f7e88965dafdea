/*
 * Adds a report section whose callback finds the song loader and copies its row count and load
 * error into the JSON.
 */
#include "song/SongReport.h"

#include "engine/engine.h"
#include "song/MainMenuController.h"

namespace com::velut::tolvek {

void addSongReport(engine::Report& report) {
    report.add("song", [](engine::Engine& engine, nlohmann::json& r) {
        auto* loader = engine.findObjectOfType<MainMenuController>(true);
        const auto& song = loader ? loader->loadedSong() : nullptr;
        // No loader, no song and no list each count as 0 rows.
        r["rows"] = song && song->titledata ? song->titledata->size() : 0;
        if (loader && !loader->songLoadError().empty())
            r["songLoadError"] = loader->songLoadError();
        else
            r["songLoadError"] = nullptr;
    });
}

}  // namespace com::velut::tolvek
