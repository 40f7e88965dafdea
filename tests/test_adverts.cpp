// Adverts through the game's real scenes: the six rewards end to end, the networks' order, the
// service's messages and the house advert that the in-process networks show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/log.h"
#include "engine/play_targets.h"
#include "engine/time.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/PannelsManager.h"
#include "fakes/ad_networks_inprocess.h"
#include "field/MovePanel.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "meta/MainGameController.h"
#include "meta/Mosueover.h"
#include "progress/RunProgress.h"
#include "scene_presses.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"

namespace {

using namespace com::velut::tolvek;
using engine::ads::ForcedOutcome;

constexpr int kFirst = 1;
constexpr int kSecond = 2;

struct Adverts : ::testing::Test {
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();
    Adverts() {
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
        scenes::registerScenes(e);
        writeInt(e.store(), StoredKeys::Lifes, 5);
        writeInt(e.store(), StoredKeys::Gems, 50);
        writeInt(e.store(), StoredKeys::Sound, 1);
        writeInt(e.store(), StoredKeys::Vibration, 1);
        writeText(e.store(), StoredKeys::Levels, "twinkle");
    }

    ~Adverts() override { engine::setLogSink({}); }

    engine::ads::FakeAdNetworks& networks() { return *engine::ads::fakeAdNetworks(e.platform()); }
    void switchOff(int network) {
        engine::ads::AdsSettings s = networks().settings();
        (network == kFirst ? s.first : s.second).on = false;
        networks().setSettings(s);
    }
    int stored(const IntKey& key) { return readInt(e.store(), key); }
    nlohmann::json ads() { return scenes::gameplayReport(e)["ads"]; }
    AdsManager& service() { return *AdsManager::Instance(); }
    bool messageShown(const std::string& name) {
        const auto m = ads()["messages"];
        return std::find(m.begin(), m.end(), name) != m.end();
    }
    int logged(const std::string& line) {
        const auto log = ads()["log"];
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    // Opens the scene and lets the networks load what its initializer asked for.
    void open(int scene) {
        e.loadSceneNow(scene);
        runner.seconds(1.5);
    }
    void click(std::string_view operation, std::string_view argument = {}) {
        tests::clickControl(e, runner, operation, argument);
    }
    bool showing() { return ads()["advertShowing"] == true; }
    // The advert that the last request brought up, watched to its end and closed.
    void watch() {
        ASSERT_TRUE(runner.runUntil([&] { return showing(); }, 3 * 60)) << "no advert came";
        runner.seconds(networks().settings().rewardedSeconds + 0.1);
        click("AdvertClose");
        runner.frames(2);
        EXPECT_FALSE(showing());
    }
    void skip() {
        ASSERT_TRUE(runner.runUntil([&] { return showing(); }, 3 * 60)) << "no advert came";
        runner.seconds(1);
        click("AdvertSkip");
        runner.frames(2);
        EXPECT_FALSE(showing());
    }

    // The board's run: started, then the first tile missed, which opens the revive offer.
    void startAndMissATile() {
        tests::pressStartTile(e, runner);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(runner.runUntil(
            [&] { return scenes::gameplayReport(e)["panels"]["reviveOffer"] == true; }, 60 * 20));
        runner.seconds(1);  // the offer's controls come in
    }
    // The results of a completed song, on the frozen board.
    void completedResults() {
        open(scenes::kGameplayScene);
        e.findObjectOfType<RunProgress>()->setSongCompleted(true);
        DeadLandTouchScript::instance->GameOver();
        engine::Time::setTimeScale(0);
        runner.frames(2);
    }
};

// Each reward, asked for where the game offers it and watched on the second network's advert.
TEST_F(Adverts, EachRewardIsPaidWhereItWasAskedFor) {
    struct Case {
        const char* what;
        int scene;
        const char* control;
        const char* argument;
        int livesBefore;
        int livesAfter;
        int gemsAfter;
    };
    const Case cases[] = {
        {"lives in the menu", scenes::kMenuScene, "lifesreward", "0", 9, 10, 50},
        {"lives in the menu, from none", scenes::kMenuScene, "lifesreward", "0", 0, 2, 50},
        {"gems in the shop", scenes::kMenuScene, "DiamondsReward", "0", 5, 5, 70},
        {"gems in the menu", scenes::kMenuScene, "rewardbutton", "", 5, 5, 70},
        {"gems in the advert scene", scenes::kAdvertScene, "rewardbutton", "", 5, 5, 70},
        {"lives on the game-over panel", scenes::kGameplayScene, "GetLifes", "", 9, 10, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeInt(e.store(), StoredKeys::Gems, 50);
        writeInt(e.store(), StoredKeys::Lifes, c.livesBefore);
        open(c.scene);
        const std::string control = c.control;
        if (control == "lifesreward") e.findObjectOfType<MainGameController>()->NoMoreLife();
        if (control == "DiamondsReward") click("Show");  // the shop
        if (control == "GetLifes") PannelsManager::instance->NoMoreLife();
        click(c.control, c.argument);
        EXPECT_TRUE(messageShown("loadingAd"));
        watch();
        EXPECT_EQ(stored(StoredKeys::Lifes), c.livesAfter);
        EXPECT_EQ(stored(StoredKeys::Gems), c.gemsAfter);
        runner.seconds(2);  // paid once
        EXPECT_EQ(stored(StoredKeys::Lifes), c.livesAfter);
        EXPECT_EQ(stored(StoredKeys::Gems), c.gemsAfter);
        EXPECT_EQ(logged("Second network rewarded ad completed"), 1);
        service().log.clear();
    }
}

// Two unlock requests before an advert is watched: the last decides the row.
TEST_F(Adverts, AnUnlockByAdvertUnlocksTheRowOfTheLastRequest) {
    open(scenes::kMenuScene);
    click("GamePlayAds", "4");
    click("GamePlayAds", "6");
    watch();
    const nlohmann::json list = scenes::gameplayReport(e)["songList"];
    EXPECT_EQ(readInt(e.store(), StoredKeys::Unlocked, list[6]["key"].get<std::string>()), 1);
    EXPECT_EQ(readInt(e.store(), StoredKeys::Unlocked, list[4]["key"].get<std::string>()), 0);
    EXPECT_TRUE(list[6]["unlocked"]);
    EXPECT_EQ(stored(StoredKeys::Gems), 50);
}

// On the frozen results an advert doubles the gems; a second advert watched there soon after
// (lives on the board's no-more-lives panel) pays too, since the gate reopens in real time.
TEST_F(Adverts, TheResultsGemsAreDoubledAndALaterAdvertOnTheFrozenBoardPaysToo) {
    completedResults();
    click("doubleupreward");
    watch();
    EXPECT_EQ(stored(StoredKeys::Gems), 100);
    EXPECT_EQ(scenes::gameplayReport(e)["resultsTexts"]["gems"], "50");
    EXPECT_EQ(e.time().timeScale, 0);
    EXPECT_FALSE(service().reward_ready);
    runner.seconds(0.4);
    EXPECT_TRUE(service().reward_ready);

    writeInt(e.store(), StoredKeys::Lifes, 0);
    PannelsManager::instance->NoMoreLife();
    click("GetLifes");
    watch();
    EXPECT_EQ(stored(StoredKeys::Lifes), 2);
}

// The revive offer's advert, watched while the board is frozen, resumes the run after the
// countdown.
TEST_F(Adverts, AReviveByAdvertResumesTheRunWithTheCountdown) {
    open(scenes::kGameplayScene);
    startAndMissATile();
    EXPECT_EQ(e.time().timeScale, 0);
    EXPECT_TRUE(ads()["bannerShown"]);  // the offer shows the banner
    click("revivebyads");
    watch();
    auto panels = scenes::gameplayReport(e)["panels"];
    EXPECT_FALSE(panels["reviveOffer"]);
    EXPECT_EQ(e.time().timeScale, 1);
    EXPECT_FALSE(ads()["bannerShown"]);
    EXPECT_FALSE(MovePanel::instance->gameStarted);  // counting down
    runner.seconds(3.2);
    EXPECT_TRUE(MovePanel::instance->gameStarted);
    EXPECT_EQ(stored(StoredKeys::Gems), 50);
}

// A run left while its advert loads (Retry) is not the run the advert's reward is for: the
// doubled gems are paid all the same, once, and the new run's results keep their own offer; a
// revive resumes nothing on the new run.
TEST_F(Adverts, ARunLeftWhileItsAdvertLoadsKeepsTheNewRunsPanelsAsTheyAre) {
    struct Case {
        const char* what;
        const char* control;
        int gemsAfter;
    };
    for (const Case& c :
         {Case{"doubled gems", "doubleupreward", 100}, Case{"revive", "revivebyads", 50}}) {
        SCOPED_TRACE(c.what);
        writeInt(e.store(), StoredKeys::Gems, 50);
        if (std::string_view(c.control) == "doubleupreward") {
            completedResults();
        } else {
            open(scenes::kGameplayScene);
            startAndMissATile();
        }
        click(c.control);
        e.loadScene(scenes::kGameplayScene);  // Retry, before the advert is on the screen
        runner.frame();
        watch();
        EXPECT_EQ(stored(StoredKeys::Gems), c.gemsAfter);
        const auto panels = scenes::gameplayReport(e)["panels"];
        EXPECT_FALSE(panels["countdown"]);
        EXPECT_FALSE(panels["home"]);  // the new run's results still offer their choice
        EXPECT_TRUE(PannelsManager::instance->Nothanks->activeSelf());
        runner.seconds(1);
        EXPECT_EQ(stored(StoredKeys::Gems), c.gemsAfter);
        service().log.clear();
    }
}

// A choice the player makes while an advert is still to come stands: the doubling declined pays
// the plain gems only; a revive declined, or paid with gems, is not undone or repeated by the
// advert that follows.
TEST_F(Adverts, AChoiceMadeWhileItsAdvertIsStillToComeStands) {
    struct Case {
        const char* what;
        bool results;
        const char* asked;
        std::function<void()> choose;
        int gemsAfter;
        bool countdownAfter;
    };
    const std::vector<Case> cases = {
        {"the doubling declined", true, "doubleupreward",
         [] { PannelsManager::instance->NothanksFunc(); }, 75, false},
        {"the revive declined", false, "revivebyads",
         [] { PannelsManager::instance->nothanksrevive(); }, 50, false},
        {"the revive paid with gems", false, "revivebyads",
         [] { PannelsManager::instance->revivebygems(); }, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeInt(e.store(), StoredKeys::Gems, 50);
        if (c.results) {
            completedResults();
        } else {
            open(scenes::kGameplayScene);
            startAndMissATile();
        }
        click(c.asked);
        c.choose();
        runner.seconds(3.5);  // a paid revive's countdown ends
        watch();
        runner.frames(2);
        EXPECT_EQ(stored(StoredKeys::Gems), c.gemsAfter);
        EXPECT_EQ(scenes::gameplayReport(e)["panels"]["countdown"], c.countdownAfter);
        service().log.clear();
    }
}

// A skipped advert pays nothing, on either network; the screen that asked stays as it was.
TEST_F(Adverts, ASkippedAdvertPaysNothing) {
    for (const bool secondOn : {true, false}) {
        SCOPED_TRACE(secondOn ? "second network" : "first network alone");
        if (!secondOn) switchOff(kSecond);
        writeInt(e.store(), StoredKeys::Gems, 50);
        open(scenes::kAdvertScene);
        click("rewardbutton");
        skip();
        runner.seconds(1);
        EXPECT_EQ(stored(StoredKeys::Gems), 50);
        EXPECT_EQ(logged("Second network rewarded ad completed"), 0);
    }
}

// A network that reports the same completion twice pays once; once the gate has reopened, a
// completion pays again, but only for a new request.
TEST_F(Adverts, TwoCompletionsWithinTheGatePayOnce) {
    open(scenes::kAdvertScene);
    AdsManager& ads = service();
    const auto complete = [&] {
        ads.OnShowComplete(ads.second_Rewarded_Id, engine::ads::ShowCompletionState::Completed);
    };
    click("rewardbutton");
    complete();
    runner.seconds(0.1);
    click("rewardbutton");
    complete();
    EXPECT_EQ(stored(StoredKeys::Gems), 70);
    runner.seconds(0.3);
    complete();  // the request of the second click still waits for its completion
    EXPECT_EQ(stored(StoredKeys::Gems), 90);
    runner.seconds(0.4);
    complete();  // no request since the last grant
    EXPECT_EQ(stored(StoredKeys::Gems), 90);
    EXPECT_EQ(logged("Rewarded ad completed without a request; nothing is paid"), 1);
    // Other states and placements pay nothing.
    click("rewardbutton");
    ads.OnShowComplete(ads.second_Rewarded_Id, engine::ads::ShowCompletionState::Skipped);
    ads.OnShowComplete(ads.second_Rewarded_Id, engine::ads::ShowCompletionState::Unknown);
    ads.OnShowComplete(ads.second_Interstitial_Id, engine::ads::ShowCompletionState::Completed);
    EXPECT_EQ(stored(StoredKeys::Gems), 90);
}

// Without a connection the service says so; with nothing loaded it says that too, and a loaded
// advert of the second network is shown all the same.
TEST_F(Adverts, NoConnectionAndNothingLoadedShowBothMessages) {
    struct Case {
        const char* what;
        bool offlineFromTheStart;
        std::vector<std::string> messages;
        bool advertComes;
    };
    const Case cases[] = {
        {"nothing loaded", true, {"noNet", "noAd"}, false},
        {"the second network's advert loaded", false, {"noNet", "loadingAd"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runner.platform().setInternetReachable(true);
        if (c.offlineFromTheStart) runner.platform().setInternetReachable(false);
        open(scenes::kAdvertScene);
        runner.platform().setInternetReachable(false);
        click("rewardbutton");
        const auto messages = ads()["messages"];
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(runner.runUntil([&] { return showing(); }, 2 * 60), c.advertComes);
        if (showing()) skip();
        runner.seconds(4);  // the messages go
        EXPECT_TRUE(ads()["messages"].empty());
    }
}

// Both networks ready: the second network's advert is shown and the first's stays loaded. The
// advert covers the scene: the only control a press reaches is its own.
TEST_F(Adverts, BothNetworksReadyShowTheSecondNetworksAdvertOverEverything) {
    open(scenes::kMenuScene);
    auto loaded = ads();
    EXPECT_TRUE(loaded["isRewardedReady"]);
    EXPECT_EQ(loaded["secondLoaded"].size(), 2u);
    const auto firstLoaded = loaded["firstLoaded"];
    EXPECT_NE(std::find(firstLoaded.begin(), firstLoaded.end(), "rewarded"), firstLoaded.end());
    click("rewardbutton");
    ASSERT_TRUE(runner.runUntil([&] { return showing(); }, 2 * 60));
    EXPECT_FALSE(ads()["isRewardedReady"]);  // reloading
    std::vector<std::string> controls;
    for (const auto& c : engine::shownControls(e)) controls.push_back(c.operation);
    EXPECT_EQ(controls, std::vector<std::string>{"AdvertSkip"});
    runner.seconds(networks().settings().rewardedSeconds + 0.1);
    controls.clear();
    for (const auto& c : engine::shownControls(e)) controls.push_back(c.operation);
    EXPECT_EQ(controls, std::vector<std::string>{"AdvertClose"});
    click("AdvertClose");
    runner.seconds(1);
    EXPECT_EQ(stored(StoredKeys::Gems), 70);
    EXPECT_EQ(logged("Second network rewarded ad completed"), 1);
    EXPECT_EQ(logged("Rewarded ad full screen content closed."), 0);
    EXPECT_EQ(ads()["firstLoaded"], firstLoaded);
    EXPECT_TRUE(ads()["isRewardedReady"]);
}

// With the second network off, the first network's advert pays; a request while the first
// network has nothing to show starts exactly one new load of it.
TEST_F(Adverts, TheFirstNetworkAloneServesAndReloadsOnce) {
    switchOff(kSecond);
    open(scenes::kAdvertScene);
    click("rewardbutton");
    ASSERT_TRUE(runner.runUntil([&] { return showing(); }, 2 * 60));
    networks().force(kFirst, ForcedOutcome::FailLoad);  // the reload after the close
    runner.seconds(networks().settings().rewardedSeconds + 0.1);
    click("AdvertClose");
    runner.seconds(1);
    EXPECT_EQ(stored(StoredKeys::Gems), 70);
    const auto log = ads()["log"];
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "Loading the rewarded ad.");
    EXPECT_EQ(log[log.size() - 2], "Rewarded ad full screen content closed.");
    EXPECT_EQ(std::string(log.back()).rfind("Rewarded ad failed to load an ad with error : ", 0),
              0u)
        << log.back();

    const int loadsBefore = logged("Loading the rewarded ad.");
    click("rewardbutton");
    EXPECT_TRUE(messageShown("noAd"));
    EXPECT_FALSE(messageShown("loadingAd"));
    EXPECT_EQ(logged("Loading the rewarded ad."), loadsBefore + 1);
}

// Declining the revive brings the first network's interstitial; closing it loads the next one
// before the closed line is written.
TEST_F(Adverts, ClosingAnInterstitialLoadsTheNextBeforeItsClosedLine) {
    switchOff(kSecond);
    open(scenes::kGameplayScene);
    startAndMissATile();
    click("nothanksrevive");
    ASSERT_TRUE(runner.runUntil([&] { return showing(); }, 2 * 60));
    runner.seconds(networks().settings().interstitialSeconds + 0.1);
    click("AdvertClose");
    const auto log = ads()["log"];
    const auto closed =
        std::find(log.begin(), log.end(), "Interstitial ad full screen content closed.");
    ASSERT_NE(closed, log.end());
    EXPECT_EQ(*(closed - 1), "Loading the interstitial ad.");
    EXPECT_TRUE(ads()["bannerShown"]);  // after the interstitial the results show the banner
}

// Returning to the game hides the loading message before its wait has run out.
TEST_F(Adverts, AChangeOfFocusHidesTheLoadingMessage) {
    open(scenes::kAdvertScene);
    click("rewardbutton");
    EXPECT_TRUE(messageShown("loadingAd"));
    e.setFocus(false);
    runner.frame();
    EXPECT_FALSE(messageShown("loadingAd"));
}

// A reward whose screen is not in the scene pays nothing and says so once.
TEST_F(Adverts, ARewardWithoutItsScreenPaysNothingAndLogsOnce) {
    open(scenes::kAdvertScene);
    service().ShowRewardedVideoForRevive();
    watch();
    EXPECT_EQ(logged("Reward 5 not given: no run panels in this scene"), 1);
    EXPECT_EQ(stored(StoredKeys::Gems), 50);
    EXPECT_EQ(stored(StoredKeys::Lifes), 5);
}

// One service for the whole run, with its ids from the first initializer, across every scene.
TEST_F(Adverts, OneServiceLivesAcrossEveryScene) {
    open(scenes::kLoadingScene);
    AdsManager* first = &service();
    EXPECT_FALSE(first->bannerId.empty());
    EXPECT_FALSE(first->secondId.empty());
    for (int scene : {scenes::kMenuScene, scenes::kGameplayScene, scenes::kAdvertScene}) {
        open(scene);
        EXPECT_EQ(e.findObjectsOfType<AdsManager>().size(), 1u) << scene;
        EXPECT_EQ(&service(), first) << scene;
    }
}

}  // namespace
