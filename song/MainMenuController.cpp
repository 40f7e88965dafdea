#include "song/MainMenuController.h"

#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/store.h"
#include "gameplay/RunEvents.h"
#include "gameplay/TolvekGamePlay.h"
#include "song/PlayerLibrary.h"
#include "song/SaveBinarySongDataSystem.h"
#include "song/SongChecker.h"

namespace com::velut::tolvek {

namespace {

// A song that maps still plays, but not silently when it breaks a rule the checker knows: one
// line names what it found, the first few problems in full.
void logSongProblems(const std::string& name, const SongTileData& song) {
    constexpr std::size_t kListed = 8;
    const std::vector<SongProblem> problems = checkSong(song);
    if (problems.empty()) return;
    std::string line = name + ": the song checker found " + std::to_string(problems.size()) +
                       (problems.size() == 1 ? " problem: " : " problems: ");
    for (std::size_t i = 0; i < problems.size() && i < kListed; ++i) {
        if (i > 0) line += "; ";
        line += describeProblem(problems[i]);
    }
    // With 11 problems the line lists 8 and ends with "and 3 more", so a badly broken song cannot
    // flood the log.
    if (problems.size() > kListed) {
        line += "; and " + std::to_string(problems.size() - kListed) + " more";
    }
    engine::logWarning(line);
}

}  // namespace

void MainMenuController::start() {
    startRoutine(ReadDataFromByteFile());
}

engine::Routine MainMenuController::ReadDataFromByteFile() {
    const std::string songKey = readText(engine().store(), StoredKeys::Levels);
    song_ = loadSongByKey(engine().resources(), songKey, &songLoadError_);
    if (!song_) {
        songLoadError_ = songKey.empty()
                             ? std::string("no song was chosen (the stored song key is empty)")
                             : "songs/" + songKey + ": " +
                                   (songLoadError_.empty() ? "not loaded" : songLoadError_);
        engine::logError("the song cannot be played: " + songLoadError_);
        // Nothing to play: no board to press, only the message and the way back.
        if (RunEvents* run = engine().findObjectOfType<RunEvents>()) run->noSongToPlay.emit();
    }
    engine().resources().releaseUnreferenced();
    co_await engine::WaitForSeconds{0.25};
    // Checked in a frame of its own: a long song's reading fills the first one.
    if (song_) logSongProblems("songs/" + songKey, *song_);

    if (TolvekGamePlay* logic = gamelogic.get()) logic->Initialize();
    co_await engine::NextFrame{};
    if (TolvekGamePlay* logic = gamelogic.get()) logic->SetLevelData();
    co_await engine::NextFrame{};
    if (TolvekGamePlay* logic = gamelogic.get()) logic->SetTilesData(song_);
    co_await engine::NextFrame{};
    invoke("StartNewGame", 0.5f);
}

void MainMenuController::BackToSongList() {
    engine().loadScene(scenes::kMenuScene);
}

void MainMenuController::StartNewGame() {
    if (TolvekGamePlay* logic = gamelogic.get()) logic->PrepareNewGame();
    if (RunEvents* run = engine().findObjectOfType<RunEvents>()) run->runStarted.emit();
}

}  // namespace com::velut::tolvek
