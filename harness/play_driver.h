#pragma once
// The hand of a headless run: plays a script (harness/play_script.h) and the autoplayer
// (harness/autoplayer.h) into the engine's input, one frame at a time, and keeps the snapshots the
// script asks for.
//
//   engine::PlayDriver driver(engine, std::move(script), autoplay);
//   driver.applyOpeningSettings();           // `set` lines of second 0
//   engine.loadSceneNow(scene);
//   while (...) {
//       driver.beforeFrame(runner.elapsed());
//       runner.frame();
//   }
//
// Script points are read with the origin at the top left; taps and clicks release a frame after
// they press. An action that finds nothing to press (no start tile, no such tile, no control) is
// logged with its line and skipped.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/shown_controls.h"
#include "harness/autoplayer.h"
#include "harness/play_script.h"

namespace engine {

class PlayDriver {
  public:
    static constexpr int kFirstClickFinger = kMaxScriptFinger + 1;
    static constexpr int kClickFingers = Autoplayer::kFirstFinger - kFirstClickFinger;

    PlayDriver(Engine& engine, PlayScript script = {}, bool autoplay = false);

    // Writes the `set` lines of second 0 into the store and applies its `ads` and `net` lines:
    // call it before the scene opens.
    void applyOpeningSettings();
    // Queues what the hand does in the coming frame: the releases due from the frame before, the
    // script's actions whose time has come (`now`: seconds since the scene opened), then the
    // autoplayer's presses.
    void beforeFrame(double now);

    // Builds the report a `snapshot` line records (the driver adds its label).
    void setSnapshotSource(std::function<nlohmann::json()> source) {
        snapshotSource_ = std::move(source);
    }
    const nlohmann::json& snapshots() const { return snapshots_; }
    // Adds the report of this moment to the snapshots, under the label.
    void snapshot(const std::string& label);

    Autoplayer& autoplayer() { return autoplayer_; }
    // How many `clock` lines have moved the wall clock so far (a recorder writes the clock anew).
    int clockJumps() const { return clockJumps_; }
    // How many `ads` and `net` lines have changed the advert networks or the internet so far (a
    // recorder writes their state anew).
    int networkChanges() const { return networkChanges_; }
    // Script actions whose time has not come yet.
    std::size_t actionsLeft() const { return script_.actions.size() - next_; }
    // Runs an action now, as if its line had come (the monkey's hand).
    void perform(const ScriptAction& action) { run(action); }
    // The frame time a `dt` line asked for, from its frame on; none before any.
    std::optional<double> frameTime() const { return frameTime_; }
    // How many `focus` lines have run, and the focus the last one gave (a recorder writes it).
    int focusChanges() const { return focusChanges_; }
    bool focused() const { return focused_; }

  private:
    void run(const ScriptAction& a);
    void press(int finger, Vec2 point);
    void release(int finger, Vec2 point);
    void releaseNextFrame(int finger, Vec2 point);
    Vec2 fromScript(Vec2 topLeft) const;
    void problem(const ScriptAction& a, std::string_view what) const;

    Engine& engine_;
    PlayScript script_;
    std::size_t next_ = 0;
    bool openingApplied_ = false;
    Autoplayer autoplayer_;
    struct Pending {
        int finger = 0;
        Vec2 point;
        std::int64_t dueFrame = 0;
    };
    std::vector<Pending> pending_;
    // Drags under way: the finger moves along its line each frame until it is lifted.
    struct Drag {
        int finger = 0;
        Vec2 from, to;  // screen pixels, origin bottom left
        double start = 0, seconds = 0;
    };
    std::vector<Drag> drags_;
    double now_ = 0;               // seconds since the scene opened, as of this frame
    std::map<int, Vec2> fingers_;  // script fingers down, where they are
    int nextClick_ = 0;
    int clockJumps_ = 0;
    int networkChanges_ = 0;
    int focusChanges_ = 0;
    bool focused_ = true;
    std::optional<double> frameTime_;
    std::function<nlohmann::json()> snapshotSource_;
    nlohmann::json snapshots_ = nlohmann::json::array();
    std::vector<InputEvent> planned_;
};

}  // namespace engine
