/*
 * Registers a report callback that looks up the scene's note player when it runs, not at
 * registration.
 */
#include "sound/PianoReport.h"

#include "engine/engine.h"
#include "sound/MidiPlayer.h"

namespace com::velut::tolvek {

void addPianoReport(engine::Report& report) {
    report.add("piano", [](engine::Engine& engine, nlohmann::json& r) {
        auto* piano = engine.findObjectOfType<MidiPlayer>(true);
        r["pianoLoaded"] = piano ? piano->IsInitialized() : false;
        int audible = 0;
        // Negative ids aren't counted; with no player the count stays 0.
        if (piano)
            for (const auto& [note, id] : piano->pianoSoundIndexByID) audible += id >= 0 ? 1 : 0;
        r["pianoSamples"] = audible;
    });
}

}  // namespace com::velut::tolvek
