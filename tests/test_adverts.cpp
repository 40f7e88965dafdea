// Adverts through the game's real scenes: the six rewards end to end, the networks' order, the
// service's messages and the house advert that the in-process networks show.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/ad_networks_inprocess.h"
#include "engine/headless.h"
#include "engine/play_driver.h"
#include "engine/play_targets.h"
#include "engine/time.h"
#include "fail/DeadLandTouchScript.h"
#include "fail/PannelsManager.h"
#include "field/MovePanel.h"
#include "field/TolvekGameUIController.h"
#include "meta/MainGameController.h"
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
        scenes::registerScenes(e);
        writeInt(e.store(), StoredKeys::Lifes, 5);
        writeInt(e.store(), StoredKeys::Gems, 50);
        writeInt(e.store(), StoredKeys::Sound, 1);
        writeInt(e.store(), StoredKeys::Vibration, 1);
        writeText(e.store(), StoredKeys::Levels, "twinkle");
    }

    engine::ads::InProcessAdNetworks& networks() { return *e.platform().inProcessAdNetworks(); }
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
        const auto p = engine::controlPoint(e, operation, argument);
        ASSERT_TRUE(p) << operation;
        runner.press(90, *p);
        runner.frame();
        runner.release(90, *p);
        runner.frames(2);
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
        for (int tries = 0; tries < 10; ++tries) {
            ASSERT_TRUE(runner.runUntil(
                [&] { return e.playTargets() && e.playTargets()->startPoint(); }, 300));
            const engine::Vec2 start = *e.playTargets()->startPoint();
            runner.press(1, start);
            runner.frame();
            runner.release(1, start);
            runner.frames(10);
            if (!e.playTargets()->startPoint()) break;
        }
        ASSERT_TRUE(runner.runUntil(
            [&] { return scenes::gameplayReport(e)["panels"]["reviveOffer"] == true; }, 60 * 20));
        runner.seconds(1);  // the offer's controls come in
    }
    // The results of a completed song, on the frozen board.
    void completedResults() {
        open(scenes::kGameplayScene);
        TolvekGameUIController::Instance()->endlessactivatedforstars = true;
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

}  // namespace
