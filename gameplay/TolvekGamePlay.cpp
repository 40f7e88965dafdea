#include "gameplay/TolvekGamePlay.h"

#include "engine/resources.h"
#include "field/TolvekGameUIController.h"

namespace com::velut::tolvek {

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

void TolvekGamePlay::SetTilesData(const std::shared_ptr<SongTileData>& levelData) {
    if (levelData) {
        listTilesData = levelData->titledata;
        ticksPerTile = 239;
    }
    engine().resources().releaseUnreferenced();
}

void TolvekGamePlay::PrepareNewGame() {
    numTileGenerated = 0;
    GenerateAllTiles();
}

void TolvekGamePlay::ResetGame() {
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

void TolvekGamePlay::GenerateAllTiles() {
    if (!listTilesData || listTilesData->empty()) return;
    if (numTileGenerated < 0) numTileGenerated = 0;
}

}  // namespace com::velut::tolvek
