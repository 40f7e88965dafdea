/*
 * Adds the "gameplay" section to the report. The logic is looked up inside the callback, when it
 * runs, so no pointer is kept from registration; with no logic in the scene the fields are still
 * written, as 0 or false.
 */
#include "gameplay/GameplayReport.h"

#include "engine/engine.h"
#include "gameplay/TolvekGamePlay.h"

namespace com::velut::tolvek {

void addGameplayReport(engine::Report& report) {
    report.add("gameplay", [](engine::Engine& engine, nlohmann::json& r) {
        auto* logic = engine.findObjectOfType<TolvekGamePlay>(true);
        r["ticksPerTile"] = logic ? logic->ticksPerTile : 0;
        r["speedModifier"] = engine::reportReal(logic ? logic->speedModifier : 0.0f);
        r["speedRatio"] = engine::reportReal(logic ? logic->speedRatio : 0.0f);
        r["isInit"] = logic ? logic->isInit : false;
        r["tileRowHeight"] = logic ? logic->tileRowHeight : 0;
        // A 0 can mean that there is no logic, since ResetGame sets this to -1.
        r["lastDualTileIndex"] = logic ? logic->lastDualTileIndex : 0;
        r["numTileGenerated"] = logic ? logic->numTileGenerated : 0;
        r["numTileConsumed"] = logic ? logic->numTileConsumed : 0;
    });
}

}  // namespace com::velut::tolvek
