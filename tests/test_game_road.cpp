// The road through the game's scenes, as the real scenes are composed.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "catalogue.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/play_targets.h"
#include "engine/time.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "scene_presses.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"

namespace {

using namespace com::velut::tolvek;

nlohmann::json report(engine::Engine& e);
struct Road : ::testing::Test {
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();
    Road() { scenes::registerScenes(e); }

    // Clicks the shown control bound to the operation, as a finger would, and lets a frame pass.
    void click(std::string_view operation, std::string_view argument = {}) {
        tests::clickControl(e, runner, operation, argument);
    }
    // Presses the start tile (again, should the board not take the first press yet) and lets
    // the first tile go by: the missed tile opens the revive offer.
    void startAndMissATile() {
        tests::pressStartTile(e, runner);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(
            runner.runUntil([&] { return report(e)["panels"]["reviveOffer"] == true; }, 60 * 20));
        runner.seconds(1);  // the offer's controls come in
    }
};

TEST_F(Road, TheAdvertSceneShowsItsWayBackToTheMenuAtTimeScaleOne) {
    engine::Time::setTimeScale(0);  // as on the frozen results
    e.loadSceneNow(scenes::kAdvertScene);
    EXPECT_EQ(e.time().timeScale, 1);
    std::vector<std::string> controls;
    for (const auto& c : engine::shownControls(e)) controls.push_back(c.operation);
    EXPECT_EQ(controls, (std::vector<std::string>{"rewardbutton", "backtomenu"}));
    click("backtomenu");
    EXPECT_EQ(e.activeSceneIndex(), scenes::kMenuScene);
}

// The report's fragments of the open scene, as the headless runner writes them.
nlohmann::json report(engine::Engine& e) {
    return scenes::gameplayReport(e);
}

std::string controlsOf(engine::Engine& e) {
    std::string list;
    for (const auto& c : engine::shownControls(e)) list += c.operation + "(" + c.argument + ") ";
    return list;
}

// From the first start to a song and home again: the start-up screen sets up the player, the menu
// shows it, a song starts from the list, a declined revive costs a life and the menu shows it.
TEST_F(Road, AFirstLaunchGoesThroughTheStartUpScreenToASongAndHomeAgain) {
    e.loadSceneNow(scenes::kLoadingScene);
    runner.frame();
    EXPECT_EQ(readInt(e.store(), StoredKeys::Lifes), 5);
    EXPECT_EQ(readInt(e.store(), StoredKeys::Gems), 50);
    EXPECT_EQ(readInt(e.store(), StoredKeys::Sound), 1);
    EXPECT_EQ(readInt(e.store(), StoredKeys::Vibration), 1);
    EXPECT_TRUE(report(e)["musicPlaying"]);
    // The bar fills in about 6.6 s of game time, then the menu opens.
    runner.seconds(6.4);
    EXPECT_EQ(e.activeSceneIndex(), scenes::kLoadingScene);
    ASSERT_TRUE(runner.runUntil([&] { return e.activeSceneIndex() == scenes::kMenuScene; }, 30));
    runner.frames(2);

    nlohmann::json r = report(e);
    EXPECT_EQ(r["menu"]["lives"], "5");
    EXPECT_EQ(r["menu"]["gems"], "50");
    EXPECT_TRUE(r["menu"]["soundOn"]);
    EXPECT_TRUE(r["menu"]["vibrationOn"]);
    EXPECT_TRUE(r["musicPlaying"]);
    ASSERT_EQ(r["songList"].size(), cataloguetest::catalogueKeys().size());
    EXPECT_EQ(r["songList"][0]["key"], "twinkle");
    EXPECT_TRUE(r["songList"][0]["playButton"]);
    for (std::size_t i = 1; i < r["songList"].size(); ++i)
        EXPECT_FALSE(r["songList"][i]["unlocked"]) << i;
    EXPECT_FALSE(r["gift"]["ready"]);  // the first gift comes 12 hours later
    EXPECT_EQ(r["notifications"].size(), 1u);
    const int musicOwners = static_cast<int>(e.findObjectsOfType<AUDIOMANAGERsORVIK>().size());
    EXPECT_EQ(musicOwners, 1);

    click("GamePlay", "twinkle");
    ASSERT_TRUE(runner.runUntil([&] { return e.activeSceneIndex() == scenes::kGameplayScene; }, 5));
    EXPECT_EQ(readText(e.store(), StoredKeys::Levels), "twinkle");
    EXPECT_EQ(readInt(e.store(), StoredKeys::LastSelected), 0);
    runner.frames(2);
    EXPECT_FALSE(report(e)["musicPlaying"]);

    // Start, then a missed tile ends the run; the revive is declined.
    startAndMissATile();
    click("nothanksrevive");
    EXPECT_EQ(readInt(e.store(), StoredKeys::Lifes), 4);
    // The declined revive brings an interstitial over the results: watched and closed.
    ASSERT_TRUE(runner.runUntil([&] { return report(e)["ads"]["advertShowing"] == true; }, 120));
    runner.seconds(3.1);
    click("AdvertClose");
    ASSERT_TRUE(engine::controlPoint(e, "HomeButtonFunc")) << controlsOf(e);
    click("HomeButtonFunc");
    ASSERT_TRUE(runner.runUntil([&] { return e.activeSceneIndex() == scenes::kMenuScene; }, 5));
    runner.frames(2);
    r = report(e);
    EXPECT_EQ(r["menu"]["lives"], "4");
    EXPECT_EQ(r["menu"]["gems"], "50");  // an incomplete song earns no gems
    EXPECT_TRUE(r["musicPlaying"]);
    EXPECT_EQ(static_cast<int>(e.findObjectsOfType<AUDIOMANAGERsORVIK>().size()), 1);
}

// A whole song played by the autoplayer reaches the final results, which offer the next songs and
// play again. With the last life gone meanwhile, a suggestion opens the board's no-more-lives
// panel; its advert, watched, gives two lives and closes it, and play again passes through the
// start-up screen, whose bar fills although the results froze the game.
TEST_F(Road, AfterACompletedSongTheNextOneNeedsALifeAndPlayAgainGoesThroughTheStartUp) {
    writeInt(e.store(), StoredKeys::Lifes, 1);
    writeText(e.store(), StoredKeys::Levels, "spirit2");  // one of the shortest
    engine::PlayDriver autoplayer(e, {}, true);
    e.loadSceneNow(scenes::kGameplayScene);
    const auto finalResults = [&] { return report(e)["panels"]["finalResults"] == true; };
    for (int i = 0; i < 400 * 60 && !finalResults(); ++i) {
        autoplayer.beforeFrame(runner.elapsed());
        runner.frame();
    }
    ASSERT_TRUE(finalResults());
    runner.seconds(1);
    click("NothanksFunc");  // the 25 gems collected: the way on is offered from then
    EXPECT_EQ(readInt(e.store(), StoredKeys::Lifes), 1);  // a completed song costs none

    writeInt(e.store(), StoredKeys::Lifes, 0);  // spent meanwhile
    click("gameplaytoplay");                    // the first song offered next
    nlohmann::json r = report(e);
    EXPECT_EQ(e.activeSceneIndex(), scenes::kGameplayScene);
    EXPECT_TRUE(r["panels"]["noMoreLives"]);
    EXPECT_FALSE(r["resultsTexts"]["days"].get<std::string>().empty());
    click("GetLifes");
    EXPECT_EQ(AdsManager::Instance()->calls.back(), "GetLifesOnGameOver");
    // The advert comes up after its loading second and is watched to the end.
    ASSERT_TRUE(runner.runUntil([&] { return engine::controlPoint(e, "AdvertClose").has_value(); },
                                10 * 60));
    click("AdvertClose");
    runner.frames(2);
    EXPECT_FALSE(report(e)["panels"]["noMoreLives"]);
    EXPECT_EQ(readInt(e.store(), StoredKeys::Lifes), 2);

    click("Playagain");
    ASSERT_TRUE(runner.runUntil([&] { return e.activeSceneIndex() == scenes::kLoadingScene; }, 5));
    EXPECT_EQ(e.time().timeScale, 1);
    ASSERT_TRUE(runner.runUntil([&] { return e.activeSceneIndex() == scenes::kMenuScene; }, 480));
    runner.frames(2);
    EXPECT_EQ(report(e)["menu"]["lives"], "2");
}

// At no lives the menu counts down to the next life and its list refuses to start a song: its
// panel offers two lives for an advert. Ten minutes later the life is back and the song starts.
TEST_F(Road, WithNoLifeTheMenuCountsDownAndOffersLives) {
    writeInt(e.store(), StoredKeys::Lifes, 0);
    writeInt(e.store(), StoredKeys::Sound, 1);
    e.loadSceneNow(scenes::kMenuScene);
    runner.seconds(0.5);
    EXPECT_EQ(report(e)["menu"]["lives"], "9 : 59");  // the stamp is made as the menu opens
    EXPECT_TRUE(report(e)["musicPlaying"]);
    click("GamePlay", "twinkle");
    nlohmann::json r = report(e);
    EXPECT_EQ(e.activeSceneIndex(), scenes::kMenuScene);
    EXPECT_TRUE(r["menu"]["noMoreLivesShown"]);
    EXPECT_FALSE(r["musicPlaying"]);
    click("lifesreward", "0");
    EXPECT_EQ(AdsManager::Instance()->calls.back(), "ShowRewardedVideoForLifes");

    runner.platform().fakeClock().advance(std::chrono::minutes(10));
    runner.seconds(0.1);
    EXPECT_EQ(report(e)["menu"]["lives"], "1");
    click("Hide");  // the panel's close control
    EXPECT_FALSE(report(e)["menu"]["noMoreLivesShown"]);
    click("GamePlay", "twinkle");
    EXPECT_EQ(e.activeSceneIndex(), scenes::kGameplayScene);
}

// A launch straight into a song skips the start-up screen: it is set up as that screen would have
// done, without touching what a player already has.
TEST_F(Road, ALaunchPastTheStartUpScreenIsSetUpAsItWouldHaveBeen) {
    writeInt(e.store(), StoredKeys::Gems, 3);
    writeInt(e.store(), StoredKeys::Sound, 0);
    scenes::setUpSkippedStartUp(e);
    EXPECT_EQ(readInt(e.store(), StoredKeys::Lifes), 5);
    EXPECT_EQ(readInt(e.store(), StoredKeys::Gems), 3);
    EXPECT_EQ(readInt(e.store(), StoredKeys::Sound), 0);
    EXPECT_EQ(readInt(e.store(), StoredKeys::Vibration), 1);
}

// "Sound" switched in the menu reaches the board: with it off the taps play no notes.
TEST(SoundSetting, TheMenusSoundSwitchSilencesTheTilesNotesToo) {
    for (const bool on : {true, false}) {
        engine::HeadlessRunner runner;
        engine::Engine& e = runner.engine();
        scenes::registerScenes(e);
        writeInt(e.store(), StoredKeys::Lifes, 5);
        e.loadSceneNow(scenes::kMenuScene);
        runner.frames(2);
        if (!on) {
            const auto soundButton = engine::controlPoint(e, "SoundOff");
            ASSERT_TRUE(soundButton);
            runner.press(1, *soundButton);
            runner.frame();
            runner.release(1, *soundButton);
            runner.frame();
        }
        const auto play = engine::controlPoint(e, "GamePlay", "twinkle");
        ASSERT_TRUE(play);
        runner.press(1, *play);
        runner.frame();
        runner.release(1, *play);
        runner.frames(2);
        ASSERT_EQ(e.activeSceneIndex(), scenes::kGameplayScene);
        engine::PlayDriver autoplayer(e, {}, true);
        for (int i = 0; i < 6 * 60; ++i) {
            autoplayer.beforeFrame(runner.elapsed());
            runner.frame();
        }
        int notes = 0;
        for (const auto& played : runner.playedSounds())
            notes += played.clip.find_first_not_of("0123456789") == std::string::npos;  // a key
        EXPECT_GT(report(e)["score"].get<int>(), 0) << on;
        if (on)
            EXPECT_GT(notes, 0);
        else
            EXPECT_EQ(notes, 0);
    }
}

}  // namespace
