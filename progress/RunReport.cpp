/*
 * Registers one "run" section whose callback, given the live engine, combines the two stored
 * scores with values read straight from the board's controller. It keeps nothing between calls, so
 * the result reflects the state at the moment of the call. With no controller present the same
 * keys are still written, holding zeros and false.
 */
#include "progress/RunReport.h"

#include "common/StoredKeys.h"
#include "engine/engine.h"
#include "engine/store.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/Detection.h"
#include "field/TolvekGameUIController.h"

namespace com::velut::tolvek {

namespace {

// A bar that isn't set counts as empty.
double fillOf(const engine::Ref<engine::Image>& bar) {
    return engine::reportReal(bar ? bar->fillAmount() : 0.0f);
}

}  // namespace

void addRunReport(engine::Report& report) {
    report.add("run", [](engine::Engine& engine, nlohmann::json& r) {
        const auto& store = engine.store();
        r["score"] = readInt(store, StoredKeys::Score);
        r["highScore"] = readInt(store, StoredKeys::HighScore);
        const auto* c = engine.findObjectOfType<TolvekGameUIController>(true);
        const auto* deadLand = engine.findObjectOfType<DeadLandTouchScript>(true);
        r["progress"] = c ? fillOf(c->progressBar) : 0.0;
        // These bars belong to the endless stages, while "progress" stays on the song's own bar
        // whichever stage is running.
        r["crownBars"] = c ? nlohmann::json::array({fillOf(c->hatsfiller1), fillOf(c->hatsfiller2),
                                                    fillOf(c->hatsfiller3)})
                           : nlohmann::json::array({0.0, 0.0, 0.0});
        int stage = 0;
        // The latest stage is tested first, so it wins should more than one flag be set.
        if (c) stage = c->endlessmodeon3 ? 3 : c->endlessmodeon2 ? 2 : c->endlessmodeon1 ? 1 : 0;
        r["stage"] = stage;
        r["flags"] = {
            {"endlessmodeon1", c && c->endlessmodeon1},
            {"endlessmodeon2", c && c->endlessmodeon2},
            {"endlessmodeon3", c && c->endlessmodeon3},
            {"endlessactivatedforstars", c && c->endlessactivatedforstars},
            {"endlessstartedbytolvek", c && c->endlessstartedbytolvek},
            {"endlessmodeEnd", c && c->endlessmodeEnd},
            {"dontCheckFail", Detection::dontCheckFail},
            {"active", deadLand && deadLand->active},
            {"starforspped1", c && c->starforspped1},
            {"starforspeed2", c && c->starforspeed2},
        };
        r["runsScored"] = c ? c->runsScored : 0;
        r["lastRun"] = {{"stars", c ? c->lastRunStars : 0}, {"crowns", c ? c->lastRunCrowns : 0}};
    });
}

}  // namespace com::velut::tolvek
