#pragma once
// Listening to a song as a player who taps every row on time: row k is tapped when the rows before
// it have lasted their duration divided by the speed ratio, and its notes go through the piano
// note player with the game's own timing rules (speed ratio, sound delay). For song authors:
//   tolvek --listen KEY              plays on the audio device
//   tolvek --headless --listen KEY --out FILE.wav   renders the offline mix to a WAV file
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/routine.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

class SongListener : public engine::Component {
  public:
    static constexpr float kSpeedRatio = 1.2f;
    // After the last note, the piano rings out for at most this long.
    static constexpr double kRingOutSeconds = 5.0;

    std::shared_ptr<SongTileData> song;
    float speedRatio = kSpeedRatio;

    int rowCount() const;
    int rowsPlayed() const { return static_cast<int>(taps_.size()); }
    // The song's length in play at this speed ratio (songLengthSeconds).
    double lengthSeconds() const;
    // Game time of each row's tap, counted from the first.
    const std::vector<double>& tapTimes() const { return taps_; }
    // Every row tapped, every note sounded and rung out.
    bool finished() const { return finished_; }

    void start() override;

  private:
    engine::Routine PlayRows();
    std::vector<double> taps_;
    bool finished_ = false;
};

// Puts the piano note player (unless the scene has one) and a listener for "songs/" + songKey into
// the engine's scene. None, with the reason logged, when the song cannot be loaded.
engine::Ref<SongListener> startListening(engine::Engine& eng, std::string_view songKey,
                                         float speedRatio = SongListener::kSpeedRatio);

// Renders the song headless, frame by frame, into a 48 kHz stereo WAV file, printing progress.
// Returns the process exit code (0 when the file was written).
int renderListenWav(std::string_view songKey, const std::filesystem::path& out,
                    const std::filesystem::path& assetsDir, std::ostream& progress);

// Plays the song in real time on `eng`, whose mixer an audio device renders, stepping frames at
// about 60 per second until it has rung out, printing progress. `afterFrame` runs after each
// frame with its frame time (for a silent device to keep the mix moving). Returns the exit code.
int playListenLive(engine::Engine& eng, std::string_view songKey, std::ostream& progress,
                   const std::function<void(double frameSeconds)>& afterFrame = {});

}  // namespace com::velut::tolvek
