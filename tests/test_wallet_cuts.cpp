// Every payment and purchase is one transaction: the game "killed" at each write of a moment
// (tests/cut_store.h) leaves the wallet as it was before the moment or as it is after it, never a
// mix. Each moment runs once uncut, to count its writes and see the state after, and then once
// for each of its writes with the cut there.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "catalogue.h"
#include "common/StoredKeys.h"
#include "common/StoredTime.h"
#include "common/Wallet.h"
#include "cut_store.h"
#include "engine/notifications.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "meta/MainGameController.h"
#include "meta/Mosueover.h"
#include "run_scene.h"
#include "scenes/Scenes.h"

namespace {

using namespace com::velut::tolvek;
using cuttest::CutStore;
using Values = std::map<std::string, engine::StoredValue>;

// The keys the wallet and the gift keep: what must be before or after, as one.
bool walletKey(const std::string& key) {
    return key == StoredKeys::Gems.text || key == StoredKeys::Lifes.text ||
           key.rfind(StoredKeys::Gpb.prefix, 0) == 0 ||
           key.rfind(StoredKeys::Unlocked.prefix, 0) == 0 || key == StoredKeys::timeSet.text ||
           key == StoredKeys::timeSet2.text || key == engine::StoredNotifications::kStoreKey;
}

Values walletOf(const engine::KeyValueStore& store) {
    Values out;
    for (const auto& [key, value] : store.entries())
        if (walletKey(key)) out.emplace(key, value);
    return out;
}

std::string describe(const Values& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        out += key + "=";
        if (const auto* n = std::get_if<int32_t>(&value))
            out += std::to_string(*n);
        else
            out += std::get<std::string>(value).substr(0, 40);
        out += " ";
    }
    return out;
}

struct Outcome {
    Values before;  // the file as the moment began
    Values file;    // the file as the moment (cut or not) left it
    int writes = 0;
};
// Runs the moment in a fresh game, its writes cut from the `cutAt`-th on (0: none).
using Moment = std::function<Outcome(int cutAt)>;

// Presses the shown control bound to the operation, as a finger would.
void click(engine::HeadlessRunner& runner, const std::string& operation,
           const std::string& argument = {}) {
    const auto p = engine::controlPoint(runner.engine(), operation, argument);
    ASSERT_TRUE(p) << operation << " " << argument;
    runner.press(3, *p);
    runner.frame();
    runner.release(3, *p);
    runner.frame();
}

// The rewarded advert asked for is watched to its end: the network reports it complete.
void advertWatched() {
    AdsManager::Instance()->GiveReward();
}

// A menu moment: the menu opened on `stored`, then `act` with the cut armed.
Moment menuMoment(Values stored, std::function<void(engine::HeadlessRunner&)> act,
                  std::function<void(engine::HeadlessRunner&)> before = {}) {
    return [=](int cutAt) {
        auto owned = std::make_unique<CutStore>();
        CutStore& store = *owned;
        engine::HeadlessOptions options;
        options.frameTime = 0.01;
        options.seed = 7;
        options.config.store = std::move(owned);
        engine::HeadlessRunner runner(std::move(options));
        scenes::registerScenes(runner.engine());
        runner.engine().registerScene(scenes::kGameplayScene,
                                      [](engine::Engine& e) { e.createObject("GameplayStandIn"); });
        for (const auto& [key, value] : stored) store.set(key, value);
        runner.engine().loadSceneNow(scenes::kMenuScene);
        runner.frames(3);
        if (before) before(runner);
        Outcome out;
        out.before = walletOf(store.file());
        store.arm(cutAt);
        act(runner);
        runner.frames(300);  // three seconds: a gift's panel has closed
        out.file = walletOf(store.file());
        out.writes = store.writes();
        return out;
    };
}

// A run that can be played up to the revive offer or the results.
struct Run : runtest::RunScene {
    void TestBody() override {}
};

Moment runMoment(int32_t gems, std::function<void(Run&)> before, std::function<void(Run&)> act) {
    return [=](int cutAt) {
        CutStore* store = nullptr;
        runtest::RunScene::nextStore = [&store] {
            auto owned = std::make_unique<CutStore>();
            store = owned.get();
            return owned;
        };
        Run run;
        runtest::RunScene::nextStore = {};
        run.SetUp();
        run.setStored(StoredKeys::Gems, gems);
        before(run);
        Outcome out;
        out.before = walletOf(store->file());
        store->arm(cutAt);
        act(run);
        run.runner.frames(30);
        out.file = walletOf(store->file());
        out.writes = store->writes();
        return out;
    };
}

struct Case {
    const char* name;
    Moment moment;
};

const Values kMenu = {{"Lifes", int32_t{5}}, {"Gems", int32_t{50}}, {"Sound", int32_t{1}}};

Values with(Values v, const std::string& key, engine::StoredValue value) {
    v[key] = std::move(value);
    return v;
}

std::vector<Case> cases() {
    using Runner = engine::HeadlessRunner;
    const auto failOnce = [](Run& r) {
        r.missTile(r.tile("Tile", 300));
        ASSERT_TRUE(Run::shown(r.panels->revivepan));
    };
    const auto completedRun = [](Run& r) {
        r.hud->setSongCompleted(true);
        r.deadLand->GameOver();
        r.runner.frame();
    };
    return {
        {"buy a song with gems",
         menuMoment(kMenu, [](Runner& r) { click(r, "GamePlayGems", "1"); })},
        {"advert gems", menuMoment(kMenu,
                                   [](Runner& r) {
                                       click(r, "Show");
                                       click(r, "DiamondsReward", "0");
                                       advertWatched();
                                   })},
        {"advert lives",
         menuMoment(with(kMenu, "Lifes", int32_t{0}),
                    [](Runner& r) {
                        r.engine().findObjectOfType<MainGameController>()->lifesreward(0);
                        advertWatched();
                    })},
        {"advert song", menuMoment(kMenu,
                                   [](Runner&) {
                                       Mosueover::instance->GamePlayAds(3);
                                       advertWatched();
                                   })},
        {"gift claim", menuMoment(
                           kMenu, [](Runner& r) { click(r, "ClaimRewardAnim"); },
                           [](Runner& r) {
                               auto& clock = r.platform().fakeClock();
                               r.engine().store().setString(
                                   StoredKeys::timeSet.text,
                                   formatStoredTime(clock.now() - std::chrono::hours(13)));
                               r.engine().loadSceneNow(scenes::kMenuScene);
                               r.frames(3);
                               click(r, "GetReward");
                           })},
        {"revive with gems", runMoment(10, failOnce, [](Run& r) { r.click("GemsButton"); })},
        {"results gems", runMoment(50, completedRun, [](Run& r) { r.click("CollectButton"); })},
        {"doubled gems", runMoment(50, completedRun,
                                   [](Run& r) {
                                       r.click("DoubleButton");
                                       advertWatched();
                                   })},
    };
}

TEST(WalletCuts, EachMomentCutAtAnyWriteLeavesTheStateBeforeOrAfter) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Outcome whole = c.moment(0);
        ASSERT_GT(whole.writes, 0) << "the moment wrote nothing";
        ASSERT_NE(whole.before, whole.file) << "the moment changed nothing it pays";
        for (int cut = 1; cut <= whole.writes; ++cut) {
            const Outcome o = c.moment(cut);
            EXPECT_EQ(o.before, whole.before) << "cut at write " << cut;
            EXPECT_TRUE(o.file == o.before || o.file == whole.file)
                << "cut at write " << cut << " of " << whole.writes << " left a mix:\n  before "
                << describe(o.before) << "\n  after  " << describe(whole.file) << "\n  left   "
                << describe(o.file);
        }
    }
}

// What each moment pays, so that the table above cuts real payments.
TEST(WalletCuts, TheMomentsPayWhatTheWalletSays) {
    const std::map<std::string, int32_t> gemsAfter = {
        {"buy a song with gems",
         50 - cataloguetest::readCatalogue()["songs"][1].value("price", 0)},  // row 1's price
        {"advert gems", 50 + Wallet::kGemsPerAdvert},
        {"revive with gems", 0},
        {"results gems", 50 + Wallet::kSongReward},
        {"doubled gems", 50 + Wallet::kDoubledReward}};
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Outcome whole = c.moment(0);
        if (auto it = gemsAfter.find(c.name); it != gemsAfter.end()) {
            EXPECT_EQ(std::get<int32_t>(whole.file.at("Gems")), it->second);
        }
    }
}

}  // namespace
