#pragma once
// What the game logic needs of the board to place a song's rows: the board (field/) implements it
// and hands itself over through the run's events (RunEvents::setTileField), so the game logic
// never reaches into the board.
#include <memory>
#include <optional>

#include "engine/engine.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

class TolvekGamePlay;

class TileField {
  public:
    // The tile placed last: its row, where it stands on the line root and how tall it is.
    struct PlacedTile {
        const TileData* row = nullptr;
        float y = 0;
        float height = 0;
    };

    virtual ~TileField() = default;
    // Readies the board for the game logic: the pools filled, the start tile placed.
    virtual void Setup(TolvekGamePlay& gameplay) = 0;
    virtual void CreateNewNote(const std::shared_ptr<TileData>& data, engine::Vec3 spawnPos,
                               int tileIndex, int column, int height, bool withBonusTile,
                               float _lPos, float _lHeight) = 0;
    virtual std::optional<PlacedTile> LastPlacedTile() const = 0;
    // Marks the line root's last tile as the set's last, for the progress and the end bar.
    virtual void SetLastTileTransform() = 0;
    // Shows the tiles again for an endless stage's set.
    virtual void pannelactivation() = 0;

  protected:
    TileField() = default;
    TileField(const TileField&) = default;
    TileField& operator=(const TileField&) = default;
};

}  // namespace com::velut::tolvek
