#pragma once
// A run recorded frame by frame, to be replayed exactly: the seed, the screen, the store as the
// scene opened, the scene, then each frame's time step with the finger events it delivered, and
// the screen size, focus, wall clock, advert network and internet changes between frames.
// docs/recording.md describes the text format.
//
//   PlayRecorder rec;
//   rec.open(file, seed, engine, scene);     // before the scene opens
//   engine.loadSceneNow(scene);
//   each frame:  engine.step(dt);
//                rec.frame(dt, engine.input().frameEvents(), engine.input().frameKeys());
//   rec.close();
//
// The game must not read the real clock otherwise than through the frame times for a replay to
// follow: a recorded window run counts real time as the sum of its frame times.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/clock.h"
#include "engine/input.h"
#include "engine/store.h"
#include "fakes/ad_networks_inprocess.h"

namespace engine {

class Engine;
class HeadlessRunner;

inline constexpr int kRecordingVersion = 1;

struct RecordedFrame {
    std::vector<std::string> snapshots;         // labels of the reports taken before the frame
    std::optional<std::pair<int, int>> screen;  // set before the frame
    std::optional<bool> focus;                  // changed before the frame
    std::optional<double> clock;                // wall clock set before the frame (UTC seconds)
    // The in-process advert networks' settings, forced outcomes (in order) and the internet,
    // set before the frame.
    std::optional<ads::AdsSettings> adSettings;
    std::vector<std::pair<int, ads::ForcedOutcome>> adForced;
    std::optional<bool> internet;
    double dt = 0;
    std::vector<InputEvent> events;  // delivered in the frame, in order
    std::vector<std::string> keys;   // the platform's named keys delivered in the frame
};

// The wall clock as the recorded run opened its scene: UTC seconds since 1970 and the local
// offset from UTC then (local time minus UTC, in seconds).
struct RecordedStart {
    double utc = 0;
    int utcOffset = 0;
};

struct PlayRecording {
    std::uint64_t seed = 0;
    int screenWidth = 1080, screenHeight = 1920;
    std::vector<std::pair<std::string, StoredValue>> store;
    int scene = 0;
    // None in recordings made before the start was written: they replay from the runner's own
    // start moment, as they always did.
    std::optional<RecordedStart> start;
    std::vector<RecordedFrame> frames;
};

class PlayRecorder {
  public:
    // Writes the header (seed, screen, every stored key, scene, the wall clock's start); false
    // and *error when the file cannot be written.
    bool open(const std::filesystem::path& file, std::uint64_t seed, Engine& engine, int scene,
              std::string* error = nullptr);
    bool isOpen() const { return out_.is_open(); }
    // Changes that take effect before the next frame.
    void screen(int width, int height);
    void focus(bool focused);
    // The wall clock as it stands (`open` writes it too; a script's clock jump writes it again).
    void clock(const WallClock& clock);
    // The advert networks' settings and forced outcomes and the internet as they stand (`open`
    // writes them too; a script's `ads` or `net` line writes them again).
    void adNetworks(Engine& engine);
    // One change each, as a replayed frame has it.
    void adSettings(const ads::AdsSettings& settings);
    void adForced(int network, ads::ForcedOutcome outcome);
    void internet(bool reachable);
    // A script's snapshot, taken before the next frame (the replay takes it at the same moment).
    void snapshot(const std::string& label);
    // One frame: its time step, the events it delivered and its named keys (Input::frameKeys).
    void frame(double dt, const std::vector<InputEvent>& events,
               const std::vector<std::string>& keys = {});
    // False and *error when a write failed; the file is closed either way.
    bool close(std::string* error = nullptr);

  private:
    std::ofstream out_;
    std::filesystem::path file_;
};

// The recording in the file; none and *error naming the line when it is not one. Never throws.
std::optional<PlayRecording> loadPlayRecording(const std::filesystem::path& file,
                                               std::string* error = nullptr);
std::optional<PlayRecording> parsePlayRecording(std::string_view text,
                                                std::string* error = nullptr);

// Sets the runner's screen, the store, the wall clock, and the advert networks and internet as the
// scene opened, as recorded (the seed is the runner's option).
void prepareReplay(HeadlessRunner& runner, const PlayRecording& recording);
// One recorded frame: its screen and focus changes, its events, then the frame with its time step.
// (The caller takes the frame's snapshots first.)
void replayFrame(HeadlessRunner& runner, const RecordedFrame& frame);

}  // namespace engine
