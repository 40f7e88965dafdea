#pragma once
// The gameplay scene's song loader: reads the chosen song key, loads the song (logging once what
// the song checker finds in it) and drives the start of the game logic in a fixed order of steps
// and waits.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/routine.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

class TolvekGamePlay;

class MainMenuController : public engine::Component {
  public:
    engine::Ref<TolvekGamePlay> gamelogic;

    void start() override;
    void StartNewGame();
    // The way back to the song list when the chosen song cannot be played.
    void BackToSongList();

    // Why the song did not load (empty when it did); reaches the log and the headless report.
    const std::string& songLoadError() const { return songLoadError_; }
    const std::shared_ptr<SongTileData>& loadedSong() const { return song_; }

    ENGINE_OPERATIONS(MainMenuController, engine::Component,
                      {"StartNewGame", &MainMenuController::StartNewGame},
                      {"BackToSongList", &MainMenuController::BackToSongList})

  private:
    engine::Routine ReadDataFromByteFile();
    std::shared_ptr<SongTileData> song_;
    std::string songLoadError_;
};

}  // namespace com::velut::tolvek
