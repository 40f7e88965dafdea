#pragma once
// The game logic of the gameplay scene: owns the song's rows and the state of row generation,
// and the speed ratio every played tile hands to the piano.
#include <memory>

#include "engine/engine.h"
#include "song/SongTileData.h"

namespace com::velut::tolvek {

class RunEvents;
class TileField;

class TolvekGamePlay : public engine::Component {
  public:
    int numTileConsumed = 0;
    bool isListenThisSong = false;
    std::shared_ptr<TileList> listTilesData;  // the loaded song's own titledata, not a copy
    int normalTileHeightScreenRatio169 = 484;
    int tileRowHeight = 480;
    int numTileGenerated = 0;
    int lastGeneratedTileColumn = 0;
    static constexpr int TILE_COLUMN = 4;
    int lastDualTileIndex = -1;
    int ticksPerTile = 96;
    float speedModifier = 1.0f;
    float speedRatio = 0.0f;
    bool isInit = false;
    // An endless stage's tiles have been placed (3 s after it starts); from then on it speeds up.
    bool endlessstartedbytolvek = false;

    // Rows placed in one go; a longer song places the rest over the frames after, this many a
    // frame, so that no frame of its opening stalls (every shipped song fits in the first go).
    static constexpr int kRowsPerFrame = 2000;

    void Initialize();
    // Places the next rows of a song still being placed.
    void update() override;
    void SetLevelData();
    void SetTilesData(const std::shared_ptr<SongTileData>& levelData);
    void PrepareNewGame();
    void ResetGame();
    void TileFinished();
    float GetSpeedRatio() const { return speedRatio; }
    void GenerateAllTiles();
    void GenerateNextTile();

    // A row's score and nominal height: a long row is worth its length in rows (halves to even)
    // and is that many rows tall; any other row is worth 1 and one row tall.
    struct RowMeasure {
        int score = 1;
        int height = 0;
    };
    static RowMeasure MeasureRow(const TileData& row, int ticksPerTile, int tileRowHeight);

    ENGINE_OPERATIONS(TolvekGamePlay, engine::Component,
                      {"Initialize", &TolvekGamePlay::Initialize},
                      {"SetLevelData", &TolvekGamePlay::SetLevelData},
                      {"PrepareNewGame", &TolvekGamePlay::PrepareNewGame},
                      {"ResetGame", &TolvekGamePlay::ResetGame},
                      {"TileFinished", &TolvekGamePlay::TileFinished},
                      {"GenerateAllTiles", &TolvekGamePlay::GenerateAllTiles},
                      {"GenerateNextTile", &TolvekGamePlay::GenerateNextTile},
                      {"GenerateTilesForEndlessMode", &TolvekGamePlay::GenerateTilesForEndlessMode})

  private:
    RunEvents* runEvents() const;
    TileField* tileField() const;
    mutable bool toldNoField_ = false;
    // The deferred pass of an endless stage, reached by its name 3 s after GenerateAllTiles.
    void GenerateTilesForEndlessMode();
    // Places every row of the song, stacked upwards from a first row based at firstBase: the first
    // kRowsPerFrame at once, the rest in the frames after; then marks the set's last tile.
    void PlaceAllRows(TileField& field, float firstBase, bool endless);
    // Places up to kRowsPerFrame more rows; true once every row is placed.
    bool PlaceSomeRows(TileField& field);
    void FinishPlacing(TileField& field);
    std::size_t nextRow_ = 0;
    float rowsBase_ = 0;
    bool placing_ = false;
    bool placingEndless_ = false;
    int ChooseColumn(const TileData& row, const TileData* previous);
};

}  // namespace com::velut::tolvek
