/*
 * Adds a "board" section to the report; its callback looks the panel up when it runs and writes
 * false and 0 if there is none.
 */
#include "field/BoardReport.h"

#include "engine/engine.h"
#include "field/MovePanel.h"

namespace com::velut::tolvek {

void addBoardReport(engine::Report& report) {
    report.add("board", [](engine::Engine& engine, nlohmann::json& r) {
        auto* panel = engine.findObjectOfType<MovePanel>(true);
        r["gameStarted"] = panel ? panel->gameStarted : false;
        r["speedExtra"] = engine::reportReal(panel ? panel->speedExtra : 0.0f);
    });
}

}  // namespace com::velut::tolvek
