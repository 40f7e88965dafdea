/*
 * Adds a "run" section to the report, filled by a callback that reads the stored scores and
 * whatever run objects the engine finds at that moment. Nothing is kept between reports, and a
 * missing object gives zeros, false flags or the song stage, so the section has the same fields in
 * every scene.
 */
#include "progress/RunReport.h"

#include "common/StoredKeys.h"
#include "engine/engine.h"
#include "engine/store.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/Detection.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/RunEvents.h"
#include "gameplay/TolvekGamePlay.h"
#include "progress/RunProgress.h"

namespace com::velut::tolvek {

namespace {

// An unset bar reads as empty.
double fillOf(const engine::Ref<engine::Image>& bar) {
    return engine::reportReal(bar ? bar->fillAmount() : 0.0f);
}

}  // namespace

void addRunReport(engine::Report& report) {
    // The objects are looked up inside the callback, not captured outside it, because scene
    // changes replace them.
    report.add("run", [](engine::Engine& engine, nlohmann::json& r) {
        const auto& store = engine.store();
        r["score"] = readInt(store, StoredKeys::Score);
        r["highScore"] = readInt(store, StoredKeys::HighScore);
        const auto* c = engine.findObjectOfType<RunProgress>(true);
        const auto* board = engine.findObjectOfType<TolvekGameUIController>(true);
        const auto* logic = engine.findObjectOfType<TolvekGamePlay>(true);
        const auto* deadLand = engine.findObjectOfType<DeadLandTouchScript>(true);
        r["progress"] = c ? fillOf(c->progressBar) : 0.0;
        // Three entries in either case, so a reader can index the array without checking its
        // length.
        r["crownBars"] = c ? nlohmann::json::array({fillOf(c->hatsfiller1), fillOf(c->hatsfiller2),
                                                    fillOf(c->hatsfiller3)})
                           : nlohmann::json::array({0.0, 0.0, 0.0});
        // The stage flags the report has always had, each read off the one stage.
        const RunEvents* run = c ? c->events.get() : nullptr;
        // Falls back to the song, as RunProgress::stage() does without events.
        const RunStage stage = run ? run->stage() : RunStage::Song;
        r["stage"] = passOf(stage);
        // Flags read from an object are false when it is missing; dontCheckFail is static and
        // needs no object.
        r["flags"] = {
            {"endlessmodeon1", stage == RunStage::Endless1},
            {"endlessmodeon2", stage == RunStage::Endless2},
            {"endlessmodeon3", isFinal(stage)},
            {"endlessactivatedforstars", run && run->songCompleted()},
            {"endlessstartedbytolvek", c && logic && logic->endlessstartedbytolvek},
            {"endlessmodeEnd", stage == RunStage::Ended},
            {"dontCheckFail", Detection::dontCheckFail},
            {"active", deadLand && deadLand->active},
            {"starforspped1", board && board->starforspped1},
            {"starforspeed2", board && board->starforspeed2},
        };
        // What the last run earned outlives the working counts, which scoreRun clears.
        r["runsScored"] = c ? c->runsScored : 0;
        r["lastRun"] = {{"stars", c ? c->lastRunStars : 0}, {"crowns", c ? c->lastRunCrowns : 0}};
    });
}

}  // namespace com::velut::tolvek
