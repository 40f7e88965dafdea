/*
 * Adds a "play" section to the report: recorded vibrations, snapshots, controls that can be
 * pressed and the board's tiles. Registration only stores a callback; the engine's state is read
 * when that callback runs. Positions on screen are turned from a bottom-left origin to a top-left
 * one on the way out.
 */
#include "engine/play_report.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/platform_fake.h"
#include "engine/play_targets.h"
#include "engine/shown_controls.h"

namespace engine {

void addPlayReport(Report& report, const nlohmann::json* snapshots, bool withTiles) {
    // The pointer is captured, not the list behind it, so snapshots added later are included, and
    // the list must stay alive until the callback has run.
    report.add("play", [snapshots, withTiles](Engine& engine, nlohmann::json& r) {
        nlohmann::json vibrations = nlohmann::json::array();
        // On any other platform the cast gives null and "vibrations" stays an empty array.
        if (auto* platform = dynamic_cast<RecordingPlatform*>(&engine.platform()))
            for (const RecordedVibration& v : platform->recordingVibrator().vibrations) {
                // The flag decides, not the length: a default vibration is stored with 0
                // milliseconds, just like a call to vibrate(0).
                if (v.defaultPattern)
                    vibrations.push_back("default");
                else
                    vibrations.push_back(v.milliseconds);
            }
        r["vibrations"] = std::move(vibrations);
        r["snapshots"] = snapshots ? *snapshots : nlohmann::json::array();

        nlohmann::json controls = nlohmann::json::array();
        // With a height of 1920, a point at y 1900 is reported as 20.
        const float screenHeight = static_cast<float>(engine.screenHeight());
        for (const ShownControl& c : shownControls(engine))
            controls.push_back({{"object", c.object},
                                {"operation", c.operation},
                                {"argument", c.argument},
                                {"screenX", reportReal(c.point.x)},
                                {"screenY", reportReal(screenHeight - c.point.y)}});
        r["controls"] = std::move(controls);

        const PlayTargets* targets = engine.playTargets();
        std::vector<PlayTile> tiles = targets ? targets->tiles() : std::vector<PlayTile>{};
        r["tilesOnBoard"] = tiles.size();
        // The count is written either way, but without the flag the "tiles" key is absent, not an
        // empty list.
        if (!withTiles) return;
        // tiles() promises no order, so sorting keeps reports comparable: index 40 of pass 0 comes
        // before index 2 of pass 1.
        std::sort(tiles.begin(), tiles.end(), [](const PlayTile& a, const PlayTile& b) {
            return a.pass != b.pass ? a.pass < b.pass : a.index < b.index;
        });
        nlohmann::json list = nlohmann::json::array();
        const float height = static_cast<float>(engine.screenHeight());
        for (const PlayTile& t : tiles)
            list.push_back({{"pass", t.pass},
                            {"index", t.index},
                            {"column", t.column},
                            {"x", reportReal(t.local.x)},
                            {"y", reportReal(t.local.y)},
                            {"height", reportReal(t.height)},
                            {"type", t.type},
                            {"tag", t.tag},
                            {"pressed", t.pressed},
                            {"screenX", reportReal(t.screen.x)},
                            {"screenY", reportReal(height - t.screen.y)}});
        r["tiles"] = std::move(list);
    });
}

}  // namespace engine
