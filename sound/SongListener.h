#pragma once
// Listening to a song as a player who taps every row on time: row k is tapped when the rows before
// it have lasted their duration divided by the speed ratio, and its notes go through the piano
// note player with the game's own timing rules (speed ratio, sound delay). The listening command
// (app/listen_command.h) runs it for song authors.
#include <memory>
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

// Puts the piano note player (unless the scene has one) and a listener for `song` into the
// engine's scene. None when there is no song.
engine::Ref<SongListener> startListening(engine::Engine& eng, std::shared_ptr<SongTileData> song,
                                         float speedRatio = SongListener::kSpeedRatio);

}  // namespace com::velut::tolvek
