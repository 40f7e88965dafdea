/*
 * Turns the song's rows into placed tiles. SetTilesData takes the rows, ResetGame clears the run's
 * state, and PlaceAllRows gives each row a column, a score and a height, then passes it to the
 * controller with the position and height of the tile before it, so the rows stack.
 * numTileGenerated numbers the rows and tells whether there is a tile before. In an endless stage
 * the placing waits for a named, delayed call. SetLevelData must come before ResetGame, which
 * copies speedModifier into speedRatio.
 */
#include "gameplay/TolvekGamePlay.h"

#include <cmath>

#include "common/BoardGeometry.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "fail/Detection.h"
#include "field/NoteSimple.h"
#include "field/TolvekGameUIController.h"
#include "progress/Counter.h"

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
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4; std::lround would make the
    // first one 3.
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

void TolvekGamePlay::Initialize() {
    if (isInit) return;
    TolvekGameUIController::Instance()->Setup(*this);
    isInit = true;
}

void TolvekGamePlay::SetLevelData() {
    speedModifier = 1.2f;
    ticksPerTile = 239;
    // The tiles divide every note delay by the ratio, and nothing on the way to the first tap
    // sets it: take the level's speed here so no delay is ever divided by zero.
    speedRatio = speedModifier;
}

// Null data leaves the previous rows in use. The release comes after the assignment, when the old
// list is no longer held here.
void TolvekGamePlay::SetTilesData(const std::shared_ptr<SongTileData>& levelData) {
    if (levelData) {
        listTilesData = levelData->titledata;
        ticksPerTile = 239;
    }
    engine().resources().releaseUnreferenced();
}

void TolvekGamePlay::PrepareNewGame() {
    if (Detection* detection = engine().findObjectOfType<Detection>()) detection->Reset();
    Detection::dontCheckFail = false;
    // Must be 0 before the tiles are generated: the first row then has no predecessor and starts
    // at the base in column 0, not on top of a tile still listed from before.
    numTileGenerated = 0;
    GenerateAllTiles();
}

void TolvekGamePlay::ResetGame() {
    Counter::Clear();
    isListenThisSong = false;
    numTileGenerated = 0;
    numTileConsumed = 0;
    tileRowHeight = normalTileHeightScreenRatio169;
    lastDualTileIndex = -1;
    speedRatio = speedModifier;
    PrepareNewGame();
}

void TolvekGamePlay::TileFinished() {
    ++numTileConsumed;
}

// The height comes from the unrounded length. With 239 ticks per tile and a row height of 484, 600
// ticks are about 2.51 rows: score 3, height 1215, not 3 times 484. The zero test guards the
// division.
TolvekGamePlay::RowMeasure TolvekGamePlay::MeasureRow(const TileData& row, int ticksPerTile,
                                                      int tileRowHeight) {
    if (row.type != TileType::LongNote || ticksPerTile == 0) return {1, tileRowHeight};
    const float rows = static_cast<float>(row.durationInTicks) / static_cast<float>(ticksPerTile);
    return {roundHalfEven(rows), roundHalfEven(rows * static_cast<float>(tileRowHeight))};
}

// Next to a dual row the column is fixed, not random: one step on, or two for a dual that follows
// a dual, unless the row before already took two. With lastDualTileIndex at -1, duals at rows 6 to
// 9 after column 1 land in 2, 0, 1 and 3.
int TolvekGamePlay::ChooseColumn(const TileData& row, const TileData* previous) {
    if (!previous) return 0;
    if (isDual(*previous) && isDual(row) && numTileGenerated - lastDualTileIndex > 1) {
        lastDualTileIndex = numTileGenerated;
        return (lastGeneratedTileColumn + 2) % TILE_COLUMN;
    }
    if (isDual(*previous) || isDual(row)) return (lastGeneratedTileColumn + 1) % TILE_COLUMN;
    int c = engine::Random::range(0, TILE_COLUMN);
    // A repeated column is moved on by at least 1 and by less than 4, so the modulo cannot bring
    // it back: 3 plus 2 gives 1.
    if (c == lastGeneratedTileColumn) c = (c + engine::Random::range(1, 3)) % TILE_COLUMN;
    return c;
}

void TolvekGamePlay::PlaceAllRows(float firstBase) {
    TolvekGameUIController* field = TolvekGameUIController::Instance();
    for (const std::shared_ptr<TileData>& r : *listTilesData) {
        // A null row uses up no number, so tile indexes stay consecutive.
        if (!r) continue;
        const NoteSimple* prev = numTileGenerated > 0 ? field->GetLastNoteGenerate() : nullptr;
        const TileData* p = prev ? prev->data.get() : nullptr;
        lastGeneratedTileColumn = ChooseColumn(*r, p);
        const RowMeasure m = MeasureRow(*r, ticksPerTile, tileRowHeight);
        // Written into the song's own row, which is shared, not copied.
        r->score = m.score;
        float lPos = firstBase, lHeight = kFirstRowReferenceHeight;
        if (prev) {
            lPos = prev->transform().localPosition().y;
            // Long tiles differ in height, so the placed tile's own rectangle is read; the others
            // share one constant.
            lHeight = p && p->type == TileType::LongNote ? prev->transform().rectSize().y
                                                         : kShortTileHeight;
        }
        field->CreateNewNote(r, {0, firstBase, 0}, numTileGenerated, lastGeneratedTileColumn,
                             m.height, false, lPos, lHeight);
        ++numTileGenerated;
    }
}

void TolvekGamePlay::GenerateAllTiles() {
    if (!listTilesData || listTilesData->empty()) return;
    if (numTileGenerated < 0) numTileGenerated = 0;
    TolvekGameUIController* field = TolvekGameUIController::Instance();
    if (field->endlessmodeon1 || field->endlessmodeon2 || field->endlessmodeon3)
        invoke("GenerateTilesForEndlessMode", kEndlessDelaySeconds);
    else
        PlaceAllRows(kFirstRowBase);
    if (TileData* last = listTilesData->back().get()) last->lastile = true;
    field->SetLastTileTransform();
}

void TolvekGamePlay::GenerateTilesForEndlessMode() {
    TolvekGameUIController* field = TolvekGameUIController::Instance();
    field->pannelactivation();
    if (listTilesData) PlaceAllRows(kEndlessFirstRowBase);
    field->endlessstartedbytolvek = true;
    if (listTilesData && !listTilesData->empty())
        if (TileData* last = listTilesData->back().get()) last->lastile = true;
    // Repeats the marking done in GenerateAllTiles, which ran before these tiles existed.
    field->SetLastTileTransform();
}

void TolvekGamePlay::GenerateNextTile() {
    if (!listTilesData || listTilesData->empty()) return;
    // A negative count would give a negative remainder and an index far outside the list. Past the
    // end the rows start over: with 120 rows, count 125 takes row 5.
    if (numTileGenerated < 0) numTileGenerated = 0;
    TolvekGameUIController* field = TolvekGameUIController::Instance();
    const auto count = static_cast<int>(listTilesData->size());
    const std::shared_ptr<TileData>& r =
        (*listTilesData)[static_cast<size_t>(numTileGenerated % count)];
    if (!r) return;
    const NoteSimple* prev = numTileGenerated > 0 ? field->GetLastNoteGenerate() : nullptr;
    lastGeneratedTileColumn = ChooseColumn(*r, prev ? prev->data.get() : nullptr);
    const RowMeasure m = MeasureRow(*r, ticksPerTile, tileRowHeight);
    r->score = m.score;
    field->CreateNewNote(r, {0, kFirstRowBase, 0}, numTileGenerated, lastGeneratedTileColumn,
                         m.height, false, 0, 0);
    ++numTileGenerated;
}

}  // namespace com::velut::tolvek
