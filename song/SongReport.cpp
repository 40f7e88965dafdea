/*
 * Puts the outcome of song loading into the headless report: addSongReport registers a callback
 * that looks up the loader when it runs and hands the loader's state to songReportFields, which
 * builds the JSON.
 */
#include "song/SongReport.h"

#include "engine/engine.h"
#include "song/MainMenuController.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

void addSongReport(engine::Report& report) {
    report.add("song", [](engine::Engine& engine, nlohmann::json& r) {
        auto* loader = engine.findObjectOfType<MainMenuController>(true);
        if (!loader) {
            r = songReportFields(nullptr, "");
            return;
        }
        r = songReportFields(loader->loadedSong().get(), loader->songLoadError());
    });
}

nlohmann::json songReportFields(const SongTileData* song, const std::string& loadError) {
    nlohmann::json r = nlohmann::json::object();
    // The count is 0 both without a song and for a song without titledata.
    r["rows"] = song && song->titledata ? song->titledata->size() : 0;
    if (!loadError.empty())
        r["songLoadError"] = loadError;
    else
        r["songLoadError"] = nullptr;
    return r;
}

}  // namespace com::velut::tolvek
