#include "scenes/HeadlessReport.h"

#include <cstdio>
#include <cstdlib>

#include "engine/store.h"
#include "gameplay/TolvekGamePlay.h"
#include "song/MainMenuController.h"
#include "sound/MidiPlayer.h"

namespace com::velut::tolvek::scenes {

namespace {
// The game's reals are single precision; report them as the float prints (1.2, not 1.2000000476).
double shortest(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(f));
    return std::strtod(buf, nullptr);
}
}  // namespace

nlohmann::json gameplayReport(engine::Engine& engine) {
    nlohmann::json r;
    auto* logic = engine.findObjectOfType<TolvekGamePlay>(true);
    auto* loader = engine.findObjectOfType<MainMenuController>(true);
    const auto& song = loader ? loader->loadedSong() : nullptr;
    r["rows"] = song && song->titledata ? song->titledata->size() : 0;
    r["ticksPerTile"] = logic ? logic->ticksPerTile : 0;
    r["speedModifier"] = shortest(logic ? logic->speedModifier : 0.0f);
    r["speedRatio"] = shortest(logic ? logic->speedRatio : 0.0f);
    r["isInit"] = logic ? logic->isInit : false;
    r["tileRowHeight"] = logic ? logic->tileRowHeight : 0;
    r["lastDualTileIndex"] = logic ? logic->lastDualTileIndex : 0;
    r["numTileGenerated"] = logic ? logic->numTileGenerated : 0;
    if (loader && !loader->songLoadError().empty())
        r["songLoadError"] = loader->songLoadError();
    else
        r["songLoadError"] = nullptr;
    auto* piano = engine.findObjectOfType<MidiPlayer>(true);
    r["pianoLoaded"] = piano ? piano->IsInitialized() : false;
    int audible = 0;
    if (piano)
        for (const auto& [note, id] : piano->pianoSoundIndexByID) audible += id >= 0 ? 1 : 0;
    r["pianoSamples"] = audible;
    r["soundsPlayed"] = engine.mixer().plays().size();
    r["frames"] = engine.frameCount();
    r["timeScale"] = engine.time().timeScale;
    nlohmann::json store = nlohmann::json::object();
    for (const auto& [key, value] : engine.store().entries())
        std::visit([&store, &k = key](const auto& v) { store[k] = v; }, value);
    r["store"] = store;
    return r;
}

}  // namespace com::velut::tolvek::scenes
