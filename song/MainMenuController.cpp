#include "song/MainMenuController.h"

#include "common/StoredKeys.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/store.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"
#include "song/SaveBinarySongDataSystem.h"

namespace com::velut::tolvek {

void MainMenuController::start() {
    startRoutine(ReadDataFromByteFile());
}

engine::Routine MainMenuController::ReadDataFromByteFile() {
    const std::string songKey = readText(engine().store(), StoredKeys::Levels);
    song_ = SaveBinarySongDataSystem::LoadTileDataFromResource(engine().resources(), songKey,
                                                               &songLoadError_);
    if (!song_) {
        songLoadError_ = songKey.empty()
                             ? std::string("no song was chosen (the stored song key is empty)")
                             : "songs/" + songKey + ": " +
                                   (songLoadError_.empty() ? "not loaded" : songLoadError_);
        engine::logError("the song cannot be played: " + songLoadError_);
    }
    engine().resources().releaseUnreferenced();
    co_await engine::WaitForSeconds{0.25};

    if (TolvekGamePlay* logic = gamelogic.get()) logic->Initialize();
    co_await engine::NextFrame{};
    if (TolvekGamePlay* logic = gamelogic.get()) logic->SetLevelData();
    co_await engine::NextFrame{};
    if (TolvekGamePlay* logic = gamelogic.get()) logic->SetTilesData(song_);
    co_await engine::NextFrame{};
    invoke("StartNewGame", 0.5f);
}

void MainMenuController::StartNewGame() {
    if (TolvekGamePlay* logic = gamelogic.get()) logic->PrepareNewGame();
    TolvekGameUIController::Instance()->gameStarted = true;
}

}  // namespace com::velut::tolvek
