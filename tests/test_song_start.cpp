// The gameplay scene's start sequence, run as a real scene in the headless engine.
#include <gtest/gtest.h>

#include "common/StoredKeys.h"
#include "engine/ui_events.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"
#include "harness/headless_runner.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"
#include "song/MainMenuController.h"
#include "sound/MidiPlayer.h"

using namespace com::velut::tolvek;

namespace {

// Opens the gameplay scene in a headless engine with a chosen song. Each test drives frames
// through `runner` and reads the scene's state from `logic`, which stays null until `open` has
// run.
struct GameplayScene : ::testing::Test {
    engine::HeadlessRunner runner;
    TolvekGamePlay* logic = nullptr;

    // The song key reaches the scene only through the store, so it has to be written before the
    // scene is loaded.
    void open(const std::string& songKey) {
        scenes::registerScenes(runner.engine());
        runner.engine().store().setString(StoredKeys::Levels.text, songKey);
        runner.engine().loadSceneNow(scenes::kGameplayScene);
        logic = runner.engine().findObjectOfType<TolvekGamePlay>();
        ASSERT_NE(logic, nullptr);
    }
};

}  // namespace

TEST_F(GameplayScene, StartRoutineKeepsItsOrderAndWaits) {
    open("twinkle");
    // Frame by frame at 60 frames a second: the 0.25 s wait ends in frame 16, then one step a
    // frame, and the new game is asked for 0.5 s after the last step.
    struct Seen {
        // Frames are counted from 1, so 0 means "not seen yet" and each field keeps the first
        // frame in which its condition held.
        int init = 0, levelData = 0, tiles = 0, newGame = 0;
        int lastDualTileIndexBeforeGame = 0;
    } seen;
    for (int frame = 1; frame <= 60; ++frame) {
        runner.frame();
        if (!seen.init && logic->isInit) seen.init = frame;
        // The tile length turning 239 is taken as the sign that the song's level data has been
        // set.
        if (!seen.levelData && logic->ticksPerTile == 239) seen.levelData = frame;
        if (!seen.tiles && logic->listTilesData) {
            seen.tiles = frame;
            // Read in the same frame as the tiles appear, because the loop runs on past the new
            // game, which could change the index.
            seen.lastDualTileIndexBeforeGame = logic->lastDualTileIndex;
        }
        if (!seen.newGame && TolvekGameUIController::Instance()->gameStarted) seen.newGame = frame;
    }
    EXPECT_EQ(seen.init, 16);
    EXPECT_EQ(seen.levelData, 17);
    EXPECT_EQ(seen.tiles, 18);
    // 31 frames after the tiles at 18: 0.5 s is 30 frames at 60 a second, and one more frame
    // passes around the wait.
    EXPECT_EQ(seen.newGame, 49);  // about 0.25 s + three frames + 0.5 s after the scene opened
    EXPECT_FLOAT_EQ(logic->speedModifier, 1.2f);
    EXPECT_FLOAT_EQ(logic->speedRatio, 1.2f);  // never 0 once the level data is set
    EXPECT_EQ(logic->tileRowHeight, 480);
    EXPECT_EQ(seen.lastDualTileIndexBeforeGame, -1);
    // The fallback is -1, so reading 0 proves that a score was really stored.
    EXPECT_EQ(runner.engine().store().getInt(StoredKeys::Score.text, -1), 0);
}

TEST_F(GameplayScene, StartWaitsStopAtTimeScaleZero) {
    open("twinkle");
    runner.frame();  // the starts of the scene's timers set time scale 1
    runner.engine().time().timeScale = 0;
    // Two seconds of frames, eight times the 0.25 s wait, yet the wait makes no progress while the
    // scale is 0.
    runner.frames(120);
    EXPECT_FALSE(logic->isInit);
    runner.engine().time().timeScale = 1;
    runner.frames(60);
    EXPECT_TRUE(logic->isInit);
}

TEST_F(GameplayScene, MissingSongStillStartsAndSaysWhy) {
    open("no-such-song");
    // Well past the 49 frames (about 0.82 s) that a normal start takes, so a start that still
    // happens has had its time.
    runner.seconds(2);
    auto report = scenes::gameplayReport(runner.engine());
    EXPECT_EQ(report["rows"], 0);
    EXPECT_TRUE(report["songLoadError"].is_string());
    EXPECT_EQ(logic->listTilesData, nullptr);
    EXPECT_TRUE(TolvekGameUIController::Instance()->gameStarted);
}

TEST_F(GameplayScene, SongKeyThatLeavesItsFolderIsRefused) {
    // Resolved as a path, this leads back to the song the other tests load, so the error comes
    // from the form of the key and not from an absent file.
    open("../songs/twinkle");
    runner.seconds(1);
    EXPECT_EQ(logic->listTilesData, nullptr);
    EXPECT_TRUE(scenes::gameplayReport(runner.engine())["songLoadError"].is_string());
}

TEST_F(GameplayScene, ReloadFindsTheNewSceneController) {
    open("twinkle");
    runner.seconds(1);
    TolvekGameUIController* first = TolvekGameUIController::Instance();
    // The first controller had already started its game after one second (frame 49 of 60), so
    // `gameStarted` being false below shows a fresh one. `first` is not used again, since the
    // reload replaces its scene.
    first->Retry();
    runner.frame();
    TolvekGameUIController* second = TolvekGameUIController::Instance();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject().sceneIndex(), scenes::kGameplayScene);
    EXPECT_FALSE(second->gameStarted);
}

// No scene is loaded here, so `Instance()` has nothing to find and makes the object itself, named
// after the class.
TEST(ControllerSingleton, MissingControllerIsCreatedAndKept) {
    engine::HeadlessRunner runner;
    TolvekGameUIController* c = TolvekGameUIController::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject().name(), "TolvekGameUIController");
    EXPECT_TRUE(c->gameObject().keptAcrossLoads());
}

TEST(ControllerFirstFrame, ScaleAndLivesCeiling) {
    struct Case {
        int w, h;
        float scale;
        int lifes, lifesAfter;
    };
    // At width 1080 the scale follows the height over 1920: 2340 / 1920 = 1.21875. Stored lives
    // above 10 are cut to 10 (15 and 11 both become 10), while 10 and 3 stay.
    for (Case c : {Case{1080, 1920, 1.0f, 15, 10}, Case{1080, 2340, 1.21875f, 11, 10},
                   Case{1080, 1920, 1.0f, 10, 10}, Case{1080, 1920, 1.0f, 3, 3}}) {
        engine::HeadlessOptions o;
        o.config.screenWidth = c.w;
        o.config.screenHeight = c.h;
        engine::HeadlessRunner runner(std::move(o));
        // Stored before the load, because the ceiling has to be applied by the end of the scene's
        // first frame.
        runner.engine().store().setInt(StoredKeys::Lifes.text, c.lifes);
        scenes::registerScenes(runner.engine());
        runner.engine().loadSceneNow(scenes::kGameplayScene);
        runner.frame();
        auto* ctl = TolvekGameUIController::Instance();
        EXPECT_FLOAT_EQ(ctl->scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(runner.engine().store().getInt(StoredKeys::Lifes.text), c.lifesAfter);
    }
}

TEST_F(GameplayScene, ScriptedPressAtABoardPointReachesTheStartTile) {
    open("twinkle");
    runner.seconds(1);  // the start tile has been placed on the line root
    engine::GameObject* face = runner.engine().findObject("StartFace");
    engine::GameObject* background = runner.engine().findObject("BoardBackground");
    ASSERT_NE(face, nullptr);
    ASSERT_NE(background, nullptr);
    int onTile = 0, onBoard = 0;
    // One counter on each object tells which of the two took a press; a press on the tile must not
    // also count on the board behind it.
    face->addComponent<engine::EventTrigger>().addPress([&] { ++onTile; });
    background->addComponent<engine::EventTrigger>().addPress([&] { ++onBoard; });
    runner.pressAt(0, *face);
    runner.frame();
    EXPECT_EQ(onTile, 1);
    EXPECT_EQ(onBoard, 0);
    runner.releaseAt(0, *face);
    runner.pressAt(1, *face, {0, 400, 0});  // above the tile: the board background
    runner.frame();
    EXPECT_EQ(onTile, 1);
    EXPECT_EQ(onBoard, 1);
}

TEST_F(GameplayScene, PlayedSoundsAreRecorded) {
    open("twinkle");
    // The note is played only once the player reports itself initialized.
    ASSERT_TRUE(runner.runUntil([] { return MidiPlayer::Instance()->IsInitialized(); }, 600));
    MidiPlayer::Instance()->PlayPianoNote(60, 0.5f);
    runner.frame();
    // Exactly one entry: the start of the scene plays nothing by itself, and the clip is named by
    // its note number.
    ASSERT_EQ(runner.playedSounds().size(), 1u);
    EXPECT_EQ(runner.playedSounds()[0].clip, "60");
    EXPECT_FLOAT_EQ(runner.playedSounds()[0].volume, 0.4f);  // master volume 0.8 x 0.5
    EXPECT_EQ(scenes::gameplayReport(runner.engine())["soundsPlayed"], 1);
}
