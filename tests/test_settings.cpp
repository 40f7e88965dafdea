// The settings panel off the menu, through the real menu scene: the volumes and column keys are
// stored and survive a restart, the music's volume takes effect on the music playing and the
// notes' on the board's piano, and a reset of progress asks first, keeps the settings and starts
// the player over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/input.h"
#include "engine/shown_controls.h"
#include "engine/store.h"
#include "harness/headless_runner.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "scene_presses.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"
#include "sound/AudioManager.h"

namespace {

using namespace com::velut::tolvek;
namespace fs = std::filesystem;

// The whole game without a window, on the store it is given. The runner is declared before e
// because e refers to the runner's engine, and members are built in the order they are declared.
struct Game {
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();
    // The options are built inside the initializer because the runner takes its store when it is
    // constructed.
    explicit Game(std::unique_ptr<engine::KeyValueStore> store = nullptr)
        : runner([&] {
              engine::HeadlessOptions o;
              o.config.store = std::move(store);
              return o;
          }()) {
        scenes::registerScenes(e);
    }
    void openMenu() {
        // Stands in for the start-up scenes that this jump straight to the menu leaves out, so it
        // comes before the load.
        scenes::setUpSkippedStartUp(e);
        e.loadSceneNow(scenes::kMenuScene);
        runner.frames(3);
    }
    void click(std::string_view operation, std::string_view argument = {}) {
        tests::clickControl(e, runner, operation, argument);
    }
    void type(const std::string& keyName) {
        // A typed key travels as the prefix plus its name, in the same queue as the back key,
        // which goes in without a prefix.
        e.input().queueKey(std::string(engine::kTypedKeyPrefix) + keyName);
        runner.frames(2);
    }
    // A copy taken from a new report: a value kept from an earlier call does not follow later
    // changes, so call again after each action.
    nlohmann::json settings() { return scenes::gameplayReport(e)["settings"]; }
};

struct Settings : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("tolvek_settings_" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Opens the same file on each call within a test, so a second Game reads what the first one
    // stored.
    std::unique_ptr<engine::KeyValueStore> fileStore() {
        auto store = engine::SqliteStore::open(folder / "progress.sqlite");
        EXPECT_TRUE(store);
        return store;
    }
};

TEST_F(Settings, VolumesAndKeysAreKeptAcrossARestartAndTakeEffect) {
    {
        // The inner block is the restart: this game and its store are gone before the second game
        // opens the file.
        Game game(fileStore());
        game.openMenu();
        game.click("OpenSettings");
        nlohmann::json s = game.settings();
        EXPECT_TRUE(s["shown"]);
        EXPECT_EQ(s["musicVolume"], 100);
        EXPECT_EQ(s["columnKeys"], (nlohmann::json{"D", "F", "J", "K"}));
        // Each press moves a volume by ten, so three take the music from 100 to 70. The notes go
        // down, up and down again, one step in all, and are read as 90 after the restart.
        for (int i = 0; i < 3; ++i) game.click("MusicDown");
        game.click("NotesDown");
        game.click("NotesUp");
        game.click("NotesDown");
        // The music playing is quieter at once.
        const engine::AudioSource* bg = AUDIOMANAGERsORVIK::instance->BG.get();
        ASSERT_NE(bg, nullptr);
        EXPECT_FLOAT_EQ(bg->volume(), 0.7f);

        // The argument is the column, counted from 0, so this changes the key D.
        game.click("ChangeKey", "0");
        EXPECT_TRUE(game.settings()["waitingForKey"]);
        game.type("F12");  // kept by the window: refused, still waiting
        EXPECT_TRUE(game.settings()["waitingForKey"]);
        game.type("A");
        game.click("ChangeKey", "2");
        game.type("F");  // column 1's key: the two columns swap
        s = game.settings();
        EXPECT_FALSE(s["waitingForKey"]);
        // D F J K became A F J K with the first change. Column 2 then took F and column 1 got its
        // J, so no key serves two columns.
        EXPECT_EQ(s["columnKeys"], (nlohmann::json{"A", "J", "F", "K"}));
        // Escape during a key change drops it; again, it closes the panel.
        game.click("ChangeKey", "3");
        // One press of Escape is queued both as the back key and as a typed key. Together they may
        // only drop the key change, so the panel must still be shown.
        game.e.input().queueKey(engine::kBackKey);
        game.type("Escape");
        EXPECT_FALSE(game.settings()["waitingForKey"]);
        EXPECT_TRUE(game.settings()["shown"]);
        game.e.input().queueKey(engine::kBackKey);
        game.runner.frames(2);
        EXPECT_FALSE(game.settings()["shown"]);
    }
    Game again(fileStore());
    again.openMenu();
    const nlohmann::json s = again.settings();
    EXPECT_EQ(s["musicVolume"], 70);
    EXPECT_EQ(s["notesVolume"], 90);
    EXPECT_EQ(s["columnKeys"], (nlohmann::json{"A", "J", "F", "K"}));
    // The stored 70 is applied as 0.7 without the settings having been opened in this game.
    EXPECT_FLOAT_EQ(AUDIOMANAGERsORVIK::instance->BG->volume(), 0.7f);
    // The board's piano plays its notes at the stored level.
    writeText(again.e.store(), StoredKeys::Levels, "twinkle");
    again.e.loadSceneNow(scenes::kGameplayScene);
    again.runner.frames(60);
    auto* piano = again.e.findObjectOfType<Tolvek::Utils::AudioManager>();
    ASSERT_NE(piano, nullptr);
    EXPECT_FLOAT_EQ(piano->notesLevel, 0.9f);
}

TEST_F(Settings, AResetAsksFirstKeepsTheSettingsAndStartsThePlayerOver) {
    Game game;
    game.openMenu();
    auto& store = game.e.store();
    // None of these values is what a new player has (50 gems, 5 lives, zeros), so each one shows
    // whether the reset reached it. The volume 40 and the key A also differ from the defaults 100
    // and D, so a setting that was lost would show.
    writeInt(store, StoredKeys::Gems, 320);
    writeInt(store, StoredKeys::Lifes, 2);
    writeInt(store, StoredKeys::HighScore, 410);
    writeInt(store, StoredKeys::Stars, "twinkle", 3);
    writeInt(store, StoredKeys::mananscorecounter, 12);
    writeInt(store, StoredKeys::MusicVolume, 40);
    writeText(store, StoredKeys::ColumnKey0, "A");
    game.click("OpenSettings");
    game.click("ResetProgress");
    EXPECT_TRUE(game.settings()["resetQuestion"]);
    game.click("ResetCancel");  // kept
    // Asking and cancelling leave the progress untouched; only the confirmation clears it.
    EXPECT_EQ(readInt(store, StoredKeys::Gems), 320);
    game.click("ResetProgress");
    game.click("ResetConfirmed");
    game.runner.frames(3);
    EXPECT_EQ(game.e.activeSceneIndex(), scenes::kMenuScene);
    EXPECT_FALSE(game.settings()["shown"]);  // it leaves the settings
    EXPECT_EQ(readInt(store, StoredKeys::Gems), 50);
    EXPECT_EQ(readInt(store, StoredKeys::Lifes), 5);
    EXPECT_EQ(readInt(store, StoredKeys::HighScore), 0);
    EXPECT_EQ(readInt(store, StoredKeys::Stars, "twinkle"), 0);
    EXPECT_EQ(readInt(store, StoredKeys::mananscorecounter), 0);
    EXPECT_EQ(readInt(store, StoredKeys::MusicVolume), 40);
    EXPECT_EQ(columnKeyName(store, 0), "A");
    // The count of resets outlasts the reset itself, and the cancelled question did not add to it.
    EXPECT_EQ(readInt(store, StoredKeys::ProgressResets), 1);
    // The menu's own text shows the new 50, so the screen agrees with the store and no longer
    // shows 320.
    EXPECT_EQ(scenes::gameplayReport(game.e)["menu"]["gems"], "50");
}

}  // namespace
