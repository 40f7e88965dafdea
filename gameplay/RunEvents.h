#pragma once
// The run's signals, and where the run stands. The board emits what the player did to its tiles;
// the score, the head-up display (progress/), the fail detection (fail/) and the effects listen,
// each in its own folder, and the board knows none of them. Made with the board and handed to the
// parts after it through BoardParts.
//
// The stage has one owner, the run's progress (progress/RunProgress): it alone changes it, and
// everyone else reads it here.
#include "common/Signal.h"
#include "common/StoreBatch.h"
#include "engine/engine.h"
#include "gameplay/RunStage.h"
#include "gameplay/TileField.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

class RunProgress;

// A tile the player has just pressed: its row, its place in the set and what it earns.
struct TilePress {
    const TileData* row = nullptr;
    int tileIndex = 0;
    int points = 1;
    bool longTile = false;
};

// The set's last tile was pressed, in the stage it was placed for.
struct LastTilePlayed {
    RunStage stage = RunStage::Song;
    bool longTile = false;
};

class RunEvents : public engine::Component {
  public:
    // A tile was pressed. The listeners' order is the order of what a press does: the score's
    // punch and the score itself (progress/), before the tile plays its notes.
    Signal<const TilePress&> tilePressed;
    // An unplayed tile (the part of it that entered) reached the end bar (fail/Detection): the run
    // stops for the revive offer, which shows the tile.
    Signal<engine::GameObject&> tileMissed;
    // The set's last tile was pressed: the next stage is announced, or the final celebration plays.
    Signal<const LastTilePlayed&> lastTilePlayed;
    Signal<RunStage> stageChanged;
    // The run is over (fail/DeadLandTouchScript::GameOver). Its results go into the batch, which
    // the one who ended the run writes in one transaction once every listener has run.
    Signal<StoreBatch&> runEnded;
    // Rows for a set are about to be placed (the song, or an endless stage): the end bar watches
    // again.
    Signal<> setStarting;
    // The song start sequence has started the game; or found no song to play, so the board is
    // hidden.
    Signal<> runStarted;
    Signal<> noSongToPlay;
    // A played tile has left the board (kept once per tile), and the game logic's full reset: the
    // run's per-tile records (progress/Counter) follow them.
    Signal<const TilePress&> tileLeftBoard;
    Signal<> runReset;
    // The start tile was pressed: the board scrolls and the background comes alive.
    Signal<> playStarted;
    // The player asked for the run again; the scene loads anew at the end of the frame.
    Signal<> retrying;

    // The board the game logic places its rows on, handed over by the board as it is built; none
    // once the board's component is gone.
    void setTileField(engine::Component& owner, TileField& field) {
        fieldOwner_ = owner.ref<engine::Component>();
        field_ = &field;
    }
    TileField* tileField() const { return fieldOwner_ ? field_ : nullptr; }

    RunStage stage() const { return stage_; }
    // The song's last tile has been played (its stages were announced): a completed song.
    bool songCompleted() const { return songCompleted_; }
    // A set's tiles are on the board: the song's from the scene's start, each endless stage's
    // from its setStarting, until that set's last tile is played.
    bool setOnBoard() const { return setOnBoard_; }
    // The run's end is on its way: the final stage's last tile was played (the final celebration
    // plays), or the run has ended.
    bool endPending() const { return endPending_; }
    // Only then can the player miss: a press on the empty board between the sets or after the
    // last one is no wrong tap.
    bool inPlay() const { return setOnBoard_ && !endPending_; }

  private:
    friend class RunProgress;
    engine::Ref<engine::Component> fieldOwner_;
    TileField* field_ = nullptr;  // read only while fieldOwner_ lives
    RunStage stage_ = RunStage::Song;
    bool songCompleted_ = false;
    bool setOnBoard_ = true;
    bool endPending_ = false;
};

}  // namespace com::velut::tolvek
