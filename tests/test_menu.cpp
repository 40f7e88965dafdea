// The menu scene as the game composes it: its totals, the sound and vibration settings kept
// across restarts, its panels and links, the start-up screen's set-up and the loading overlay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/store.h"
#include "engine/time.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "meta/GameStarter.h"
#include "meta/LevelLoading.h"
#include "meta/MainGameController.h"
#include "meta/SocialNetworks.h"
#include "scene_presses.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"

namespace {

using namespace com::velut::tolvek;
namespace fs = std::filesystem;

// One launch of the game on a store file: the runner and its scenes.
struct Launch {
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();

    explicit Launch(const fs::path& storeFile) : runner(options(storeFile)) {
        scenes::registerScenes(e);
    }
    static engine::HeadlessOptions options(const fs::path& storeFile) {
        engine::HeadlessOptions o;
        if (!storeFile.empty()) o.config.store = engine::SqliteStore::open(storeFile);
        return o;
    }
    nlohmann::json report() { return scenes::gameplayReport(e); }
    nlohmann::json menu() { return report()["menu"]; }
    void open(int scene) {
        e.loadSceneNow(scene);
        runner.frames(2);
    }
    void click(std::string_view operation, std::string_view argument = {}) {
        tests::clickControl(e, runner, operation, argument);
    }
};

struct Menu : ::testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("tolvek-menu-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path storeFile() const { return dir / "progress.db"; }
};

TEST_F(Menu, SoundOffStopsTheMusicAtOnceAndStaysOffAfterARestart) {
    {
        Launch first(storeFile());
        first.open(scenes::kLoadingScene);
        first.open(scenes::kMenuScene);
        EXPECT_TRUE(first.report()["musicPlaying"]);
        first.click("SoundOff");
        EXPECT_FALSE(first.report()["musicPlaying"]);
        EXPECT_FALSE(first.menu()["soundOn"]);
        EXPECT_EQ(readInt(first.e.store(), StoredKeys::Sound), 0);
        first.e.store().save();
    }
    Launch again(storeFile());
    again.open(scenes::kLoadingScene);
    EXPECT_FALSE(again.report()["musicPlaying"]);
    again.open(scenes::kMenuScene);
    EXPECT_FALSE(again.report()["musicPlaying"]);
    EXPECT_FALSE(again.menu()["soundOn"]);
    again.click("SoundOn");
    EXPECT_TRUE(again.report()["musicPlaying"]);
    EXPECT_EQ(readInt(again.e.store(), StoredKeys::Sound), 1);
}

// The music the start-up screen starts plays on into the menu, and switching on music that plays
// (the menu's start, the sound button, BGSOUND) leaves it playing where it was.
TEST_F(Menu, TheMusicPlaysOnFromTheStartUpScreenIntoTheMenu) {
    Launch game({});
    game.open(scenes::kLoadingScene);
    engine::AudioSource* music = AUDIOMANAGERsORVIK::instance->BG.get();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->isPlaying());
    const engine::VoiceId voice = music->voice();
    ASSERT_TRUE(game.runner.runUntil(
        [&] { return game.e.activeSceneIndex() == scenes::kMenuScene; }, 60 * 30));
    game.runner.frames(2);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->voice(), voice);  // the same playing, not a new one from the beginning
    const float before = music->time();
    EXPECT_GT(before, 6.0f);
    AUDIOMANAGERsORVIK::instance->BGSOUND();
    AUDIOMANAGERsORVIK::instance->soundon();
    game.runner.frames(2);
    EXPECT_EQ(music->voice(), voice);
    EXPECT_GT(music->time(), before);
    // Off and on again does start it afresh.
    game.click("SoundOff");
    game.click("SoundOn");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NE(music->voice(), voice);
}

// The vibration buttons' operations are named the other way round: the button shown while it is
// off calls VibrationOff, which switches it on.
TEST_F(Menu, VibrationStoredOffShowsItsOffButtonWhichSwitchesItOn) {
    Launch l({});
    writeInt(l.e.store(), StoredKeys::Vibration, 0);
    l.open(scenes::kMenuScene);
    EXPECT_FALSE(l.menu()["vibrationOn"]);
    EXPECT_EQ(readInt(l.e.store(), StoredKeys::Vibration), 0);
    auto& vibrations = l.runner.platform().recordingVibrator().vibrations;
    l.click("VibrationOff");
    EXPECT_TRUE(l.menu()["vibrationOn"]);
    EXPECT_EQ(readInt(l.e.store(), StoredKeys::Vibration), 1);
    EXPECT_EQ(vibrations.size(), 1u);  // switched on, the device shows it
    l.click("VibrationOn");
    EXPECT_FALSE(l.menu()["vibrationOn"]);
    EXPECT_EQ(readInt(l.e.store(), StoredKeys::Vibration), 0);
}

TEST_F(Menu, TheTotalsShowTheStoreAndTooManyLivesAreLowered) {
    Launch l({});
    auto& store = l.e.store();
    writeInt(store, StoredKeys::Lifes, 14);
    writeInt(store, StoredKeys::Gems, 321);
    writeInt(store, StoredKeys::mananscorecounter, 17);
    writeInt(store, StoredKeys::hatCounter, 4);
    l.open(scenes::kMenuScene);
    EXPECT_EQ(readInt(store, StoredKeys::Lifes), 10);
    const nlohmann::json m = l.menu();
    EXPECT_EQ(m["gems"], "321");
    EXPECT_EQ(m["stars"], "17");
    EXPECT_EQ(m["crowns"], "4");
    EXPECT_EQ(m["lives"], "10");
    // The totals follow the store every frame.
    writeInt(store, StoredKeys::Gems, 5);
    l.runner.frame();
    EXPECT_EQ(l.menu()["gems"], "5");
    EXPECT_EQ(l.runner.platform().recordingApp().frameRate, 60);
}

TEST_F(Menu, ThePanelsAndLinksDoWhatTheySay) {
    Launch l({});
    l.open(scenes::kMenuScene);
    auto& app = l.runner.platform().recordingApp();
    AdsManager& ads = *AdsManager::Instance();

    l.click("rateus");
    l.click("moregames");
    ASSERT_EQ(app.openedUrls.size(), 2u);
    EXPECT_EQ(app.openedUrls[0],
              std::string(MainGameController::kStorePageAddress) + app.packageIdentifier());
    EXPECT_EQ(app.openedUrls[1], MainGameController::kDeveloperPageAddress);
    l.click("share");  // does nothing, by design
    EXPECT_EQ(app.openedUrls.size(), 2u);

    l.click("rewardbutton");
    EXPECT_EQ(ads.calls.back(), "ShowRewardedVideoForDiamonds");

    l.click("Show");  // the shop
    EXPECT_TRUE(l.menu()["shopShown"]);
    EXPECT_EQ(ads.calls.back(), "ShowFirstBanner");
    l.click("DiamondsReward", "0");
    EXPECT_EQ(ads.calls.back(), "ShowRewardedVideoForDiamonds");
    l.click("shopback");
    EXPECT_FALSE(l.menu()["shopShown"]);
    EXPECT_EQ(ads.calls.back(), "HideFirstBanner");

    l.click("quitmenu");
    EXPECT_TRUE(l.menu()["quitShown"]);
    EXPECT_FALSE(l.menu()["menuShown"]);
    l.click("exitgame");
    EXPECT_EQ(app.quitCount, 1);
    l.click("backquit");  // the way back to the menu
    EXPECT_FALSE(l.menu()["quitShown"]);
    EXPECT_TRUE(l.menu()["menuShown"]);

    l.click("AdsScene");
    EXPECT_EQ(l.e.activeSceneIndex(), scenes::kAdvertScene);
}

TEST_F(Menu, TheNoInternetPanelMovesAwayAsItCloses) {
    Launch l({});
    l.open(scenes::kMenuScene);
    auto* menu = l.e.findObjectOfType<MainGameController>();
    ASSERT_NE(menu, nullptr);
    menu->nointernetpan->setActive(true);
    l.runner.frame();
    EXPECT_TRUE(l.menu()["noInternetShown"]);
    l.click("cnointernetvanish");
    EXPECT_FALSE(l.menu()["noInternetShown"]);
    const engine::Vec3 at = menu->nointernetpan->transform().position();
    EXPECT_FLOAT_EQ(at.y, -10);
    EXPECT_FLOAT_EQ(at.x, 0);
}

// The start-up screen writes the first lives and gems only where there are none, and in another
// scene than the start-up one it hides itself when full instead of opening the menu.
TEST_F(Menu, TheStartUpScreenKeepsWhatIsStoredAndHidesItselfElsewhere) {
    Launch l({});
    writeInt(l.e.store(), StoredKeys::Lifes, 0);
    writeInt(l.e.store(), StoredKeys::Gems, 7);
    l.open(scenes::kLoadingScene);
    EXPECT_EQ(readInt(l.e.store(), StoredKeys::Lifes), 0);
    EXPECT_EQ(readInt(l.e.store(), StoredKeys::Gems), 7);

    l.e.registerScene(4, [](engine::Engine& e) {
        e.createObject("Starter").addComponent<GameStarter>().Fill =
            e.createObject("Bar").addComponent<engine::Image>().ref<engine::Image>();
    });
    l.open(4);
    auto* starter = l.e.findObjectOfType<GameStarter>();
    ASSERT_NE(starter, nullptr);
    l.runner.seconds(7);
    EXPECT_EQ(l.e.activeSceneIndex(), 4);
    EXPECT_FALSE(starter->gameObject().activeSelf());
}

// The overlay counts in real time: it runs on while the game is paused, hides itself after about
// 25 s and starts again from nothing when shown again.
TEST_F(Menu, TheLoadingOverlayCountsInRealTimeAndStartsAgainWhenShown) {
    Launch l({});
    l.open(scenes::kMenuScene);
    LevelLoading* overlay = LevelLoading::instance.get();
    ASSERT_NE(overlay, nullptr);
    engine::Time::setTimeScale(0);
    l.runner.seconds(10);
    EXPECT_EQ(overlay->Filltext->text, "40%");
    EXPECT_TRUE(overlay->canvas->activeSelf());
    l.runner.seconds(15);
    EXPECT_FALSE(overlay->canvas->activeSelf());
    EXPECT_EQ(overlay->FillAmount, 0);
    overlay->canvas->setActive(true);
    l.runner.seconds(1);
    EXPECT_EQ(overlay->Filltext->text, "4%");
}

// Sharing hands the device's plugin one text, the title and the address a line apart; without a
// plugin nothing is shared.
TEST(Share, HandsThePluginTheTitleAndTheAddressOnTwoLines) {
    struct Sheet : SharePlugin {
        std::vector<std::string>* texts;
        explicit Sheet(std::vector<std::string>* t) : texts(t) {}
        void ShareOnClick(const std::string& text) override { texts->push_back(text); }
    };
    engine::HeadlessRunner runner;
    auto& share = runner.engine().createObject("Share").addComponent<SocialNetworks>();
    share.ShareURL("Tolvek", "https://example.org");  // no plugin: nothing happens
    std::vector<std::string> texts;
    ShareClass::install(std::make_unique<Sheet>(&texts));
    share.ShareURL("Tolvek", "https://example.org");
    ShareClass::install(nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Tolvek\nhttps://example.org");
}

}  // namespace
