/*
 * Turns the song's rows into tiles on the board, choosing a column, a score and a height for each
 * row and handing them to the TileField found through RunEvents. ResetGame restores the generation
 * state and runs PrepareNewGame, which announces the set and starts GenerateAllTiles. The song's
 * rows go down at once, an endless stage's after a delay, and update carries on with what the
 * first go left over. The row cursor, base and placing flags carry a set from frame to frame.
 */
#include "gameplay/TolvekGamePlay.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/BoardGeometry.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "gameplay/RunEvents.h"

namespace com::velut::tolvek {

namespace {

constexpr float kFirstRowBase = 900;
constexpr float kEndlessFirstRowBase = 1000;
constexpr float kFirstRowReferenceHeight = 1500;
constexpr float kEndlessDelaySeconds = 3;

bool isDual(const TileData& row) {
    return row.subType == TileType::Dual;
}

// Halves go to the even neighbour, as the song's scores were worked out.
int roundHalfEven(float v) {
    // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

void TolvekGamePlay::Initialize() {
    if (isInit) return;
    if (TileField* field = tileField()) field->Setup(*this);
    isInit = true;
}

void TolvekGamePlay::SetLevelData() {
    speedModifier = 1.2f;
    ticksPerTile = 239;
    // The tiles divide every note delay by the ratio, and nothing on the way to the first tap
    // sets it: take the level's speed here so no delay is ever divided by zero.
    speedRatio = speedModifier;
}

void TolvekGamePlay::SetTilesData(const std::shared_ptr<SongTileData>& levelData) {
    if (levelData) {
        // The list is shared with the song, so the scores and last-tile flags written during
        // placing land in the song's own rows.
        listTilesData = levelData->titledata;
        ticksPerTile = 239;
    }
    engine().resources().releaseUnreferenced();
}

void TolvekGamePlay::PrepareNewGame() {
    if (RunEvents* run = runEvents()) run->setStarting.emit();
    numTileGenerated = 0;
    GenerateAllTiles();
}

void TolvekGamePlay::ResetGame() {
    if (RunEvents* run = runEvents()) run->runReset.emit();
    isListenThisSong = false;
    numTileGenerated = 0;
    numTileConsumed = 0;
    tileRowHeight = normalTileHeightScreenRatio169;
    lastDualTileIndex = -1;
    speedRatio = speedModifier;
    // Comes last because it may place rows at once, and these read the row height and the dual
    // index reset above.
    PrepareNewGame();
}

RunEvents* TolvekGamePlay::runEvents() const {
    return engine().findObjectOfType<RunEvents>(true);
}

TileField* TolvekGamePlay::tileField() const {
    const RunEvents* run = runEvents();
    TileField* field = run ? run->tileField() : nullptr;
    if (!field && !toldNoField_) {
        engine::logError("game logic: the scene has no board to place rows on; none placed");
        toldNoField_ = true;
    }
    return field;
}

void TolvekGamePlay::TileFinished() {
    ++numTileConsumed;
}

TolvekGamePlay::RowMeasure TolvekGamePlay::MeasureRow(const TileData& row, int ticksPerTile,
                                                      int tileRowHeight) {
    // Score and height are rounded separately. With 600 ticks, 239 per tile and a row height of
    // 484, rows is about 2.51, so the score is 3 and the height 1215, not 3 times 484.
    if (row.type != TileType::LongNote || ticksPerTile == 0) return {1, tileRowHeight};
    const float rows = static_cast<float>(row.durationInTicks) / static_cast<float>(ticksPerTile);
    return {roundHalfEven(rows), roundHalfEven(rows * static_cast<float>(tileRowHeight))};
}

int TolvekGamePlay::ChooseColumn(const TileData& row, const TileData* previous) {
    if (!previous) return 0;
    // In a run of dual rows the steps alternate between 1 and 2 columns, since a step of 2 needs
    // the last such step to be more than one tile back. Duals after another tile in column 0 go to
    // columns 1, 3, 0, 2.
    if (isDual(*previous) && isDual(row) && numTileGenerated - lastDualTileIndex > 1) {
        lastDualTileIndex = numTileGenerated;
        return (lastGeneratedTileColumn + 2) % TILE_COLUMN;
    }
    if (isDual(*previous) || isDual(row)) return (lastGeneratedTileColumn + 1) % TILE_COLUMN;
    int c = engine::Random::range(0, TILE_COLUMN);
    // The offset stays below TILE_COLUMN, so a repeated column can't wrap round to itself.
    if (c == lastGeneratedTileColumn) c = (c + engine::Random::range(1, 3)) % TILE_COLUMN;
    return c;
}

void TolvekGamePlay::PlaceAllRows(TileField& field, float firstBase, bool endless) {
    nextRow_ = 0;
    rowsBase_ = firstBase;
    placingEndless_ = endless;
    placing_ = true;
    // 4500 rows take three goes: 2000 here, then 2000 and 500 from update. A set that fits in the
    // first go is finished within this call.
    if (PlaceSomeRows(field)) FinishPlacing(field);
}

bool TolvekGamePlay::PlaceSomeRows(TileField& field) {
    if (!listTilesData) return true;
    const TileList& rows = *listTilesData;
    const std::size_t until = std::min(rows.size(), nextRow_ + std::size_t(kRowsPerFrame));
    for (; nextRow_ < until; ++nextRow_) {
        const std::shared_ptr<TileData>& r = rows[nextRow_];
        if (!r) continue;
        // The first row of a set takes no neighbour from the board, which may still list an
        // earlier set's tiles.
        const std::optional<TileField::PlacedTile> prev =
            numTileGenerated > 0 ? field.LastPlacedTile() : std::nullopt;
        const TileData* p = prev ? prev->row : nullptr;
        lastGeneratedTileColumn = ChooseColumn(*r, p);
        const RowMeasure m = MeasureRow(*r, ticksPerTile, tileRowHeight);
        r->score = m.score;
        float lPos = rowsBase_, lHeight = kFirstRowReferenceHeight;
        // spawnPos is the same for every row of the set; the previous tile's position and height
        // passed here are what differ, with its placed height used only if it is long.
        if (prev) {
            lPos = prev->y;
            lHeight = p && p->type == TileType::LongNote ? prev->height : kShortTileHeight;
        }
        field.CreateNewNote(r, {0, rowsBase_, 0}, numTileGenerated, lastGeneratedTileColumn,
                            m.height, false, lPos, lHeight);
        ++numTileGenerated;
    }
    return nextRow_ >= rows.size();
}

void TolvekGamePlay::FinishPlacing(TileField& field) {
    placing_ = false;
    if (placingEndless_) endlessstartedbytolvek = true;
    if (listTilesData && !listTilesData->empty())
        if (TileData* last = listTilesData->back().get()) last->lastile = true;
    field.SetLastTileTransform();
}

void TolvekGamePlay::update() {
    if (!placing_) return;
    // Without a board placing_ stays set, so the rest is tried again next frame.
    if (TileField* field = tileField())
        if (PlaceSomeRows(*field)) FinishPlacing(*field);
}

void TolvekGamePlay::GenerateAllTiles() {
    if (!listTilesData || listTilesData->empty()) return;
    if (numTileGenerated < 0) numTileGenerated = 0;
    TileField* field = tileField();
    if (!field) return;
    // A set still being placed gives way to the new one.
    placing_ = false;
    const RunEvents* run = runEvents();
    if (run && isEndless(run->stage())) {
        // Reached by name, so the string must match the entry in ENGINE_OPERATIONS.
        invoke("GenerateTilesForEndlessMode", kEndlessDelaySeconds);
        if (TileData* last = listTilesData->back().get()) last->lastile = true;
        field->SetLastTileTransform();
    } else {
        PlaceAllRows(*field, kFirstRowBase, false);
    }
}

void TolvekGamePlay::GenerateTilesForEndlessMode() {
    TileField* field = tileField();
    if (!field) return;
    field->pannelactivation();
    if (listTilesData) {
        PlaceAllRows(*field, kEndlessFirstRowBase, true);
        return;
    }
    endlessstartedbytolvek = true;
    field->SetLastTileTransform();
}

void TolvekGamePlay::GenerateNextTile() {
    if (!listTilesData || listTilesData->empty()) return;
    if (numTileGenerated < 0) numTileGenerated = 0;
    TileField* field = tileField();
    if (!field) return;
    const auto count = static_cast<int>(listTilesData->size());
    // The index wraps round the list: with 100 rows, tile 250 takes row 50.
    const std::shared_ptr<TileData>& r =
        (*listTilesData)[static_cast<size_t>(numTileGenerated % count)];
    if (!r) return;
    const std::optional<TileField::PlacedTile> prev =
        numTileGenerated > 0 ? field->LastPlacedTile() : std::nullopt;
    lastGeneratedTileColumn = ChooseColumn(*r, prev ? prev->row : nullptr);
    const RowMeasure m = MeasureRow(*r, ticksPerTile, tileRowHeight);
    r->score = m.score;
    field->CreateNewNote(r, {0, kFirstRowBase, 0}, numTileGenerated, lastGeneratedTileColumn,
                         m.height, false, 0, 0);
    ++numTileGenerated;
}

}  // namespace com::velut::tolvek
