/*
 * Composes JSON reports from fragments that each subsystem adds to an engine::Report.
 * gameplayReport builds the full composition against an engine at once, while phasesReport hands
 * its smaller composition back unbuilt for its caller to build.
 */
#include "scenes/HeadlessReport.h"

#include "ads/AdsReport.h"
#include "engine/play_report.h"
#include "fail/PausePanel.h"
#include "fail/RunPanelsReport.h"
#include "field/BoardReport.h"
#include "gameplay/GameplayReport.h"
#include "meta/GiftReport.h"
#include "meta/MenuReport.h"
#include "meta/SettingsPanel.h"
#include "meta/SongListReport.h"
#include "progress/RunReport.h"
#include "song/SongReport.h"
#include "sound/PianoReport.h"

namespace com::velut::tolvek::scenes {

engine::Report gameplaySceneReport() {
    engine::Report report;
    engine::addEngineReport(report);
    addSongReport(report);
    addGameplayReport(report);
    addBoardReport(report);
    addPianoReport(report);
    addRunReport(report);
    addRunPanelsReport(report);
    addPauseReport(report);
    addAdsReport(report);
    addMenuReport(report);
    addSettingsReport(report);
    addMusicReport(report);
    addSongListReport(report);
    addGiftReport(report);
    addNotificationsReport(report);
    engine::addPlayReport(report);
    return report;
}

// Adds the same fragments as gameplaySceneReport does, in the same relative order, so a change
// inside one fragment shows in both reports.
engine::Report phasesReport() {
    engine::Report report;
    addBoardReport(report);
    addRunPanelsReport(report);
    addAdsReport(report);
    addGiftReport(report);
    return report;
}

// The composition is put together anew on each call and dropped after one build.
nlohmann::json gameplayReport(engine::Engine& engine) {
    return gameplaySceneReport().build(engine);
}

}  // namespace com::velut::tolvek::scenes
