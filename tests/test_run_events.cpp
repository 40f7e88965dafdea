// The run's signals and its one stage: listeners are called in the order they subscribed and only
// while they live; a press reaches the score before anything else hears of it; the report's stage
// flags are read off the stage; and the run's results are written in one transaction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board_scene.h"
#include "common/Signal.h"
#include "engine/headless.h"
#include "gameplay/RunEvents.h"
#include "progress/RunProgress.h"
#include "run_scene.h"

namespace {

namespace tv = com::velut::tolvek;
using board_test::longRow;
using board_test::row;

struct Listener : engine::Component {};

TEST(RunSignal, CallsListenersInOrderAndOnlyWhileTheyLive) {
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();
    auto& first = e.createObject("First").addComponent<Listener>();
    auto& second = e.createObject("Second").addComponent<Listener>();
    tv::Signal<int> signal;
    std::vector<std::string> heard;
    signal.subscribe(first, [&](int v) { heard.push_back("first " + std::to_string(v)); });
    signal.subscribe(second, [&](int v) {
        heard.push_back("second " + std::to_string(v));
        // Subscribed during an emit: heard from the next one on.
        if (v == 1)
            signal.subscribe(second, [&](int w) { heard.push_back("late " + std::to_string(w)); });
    });
    signal.emit(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1"}));

    heard.clear();
    e.destroy(first.gameObject());
    runner.frame();  // destruction takes effect at the end of the frame
    signal.emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"second 2", "late 2"}));
    EXPECT_EQ(signal.listeners(), 2u);  // the gone listener is dropped
}

// What a probe subscribed after the scene's own listeners hears of the presses.
struct PressProbe {
    struct Heard {
        int tileIndex;
        int points;
        bool longTile;
        int scoreThen;
    };
    std::vector<Heard> presses;
    std::vector<tv::LastTilePlayed> lastTiles;
};

struct RunEventsOnBoard : board_test::BoardScene {
    PressProbe probe;

    void listen() {
        tv::RunEvents* run = controller->events.get();
        ASSERT_NE(run, nullptr);
        auto& owner = eng().createObject("Probe").addComponent<Listener>();
        run->tilePressed.subscribe(owner, [this](const tv::TilePress& p) {
            probe.presses.push_back({p.tileIndex, p.points, p.longTile, score()});
        });
        run->lastTilePlayed.subscribe(
            owner, [this](const tv::LastTilePlayed& l) { probe.lastTiles.push_back(l); });
    }
};

// The score is the first to hear of a press: a listener after it already reads the new score.
TEST_F(RunEventsOnBoard, APressReachesTheScoreFirstWithItsRowAndPoints) {
    openRows({row(), longRow(0.5f), row()});
    listen();
    startGame();
    const auto placed = tiles();
    ASSERT_EQ(placed.size(), 3u);
    struct Case {
        int tile;
        int points;
        bool longTile;
        int score;
    };
    int pressed = 0;
    for (const Case c : {Case{0, 1, false, 1}, Case{1, 3, true, 4}, Case{2, 1, false, 5}}) {
        tv::NoteSimple& tile = *placed[static_cast<std::size_t>(c.tile)];
        ASSERT_TRUE(runUntilCentreBelow(tile, 0.5f)) << c.tile;
        runner.press(c.tile, centreOf(tile.gameObject()));
        runner.frame();
        ++pressed;
        ASSERT_EQ(probe.presses.size(), static_cast<std::size_t>(pressed)) << c.tile;
        const PressProbe::Heard& h = probe.presses.back();
        EXPECT_EQ(h.tileIndex, c.tile);
        EXPECT_EQ(h.points, c.points);
        EXPECT_EQ(h.longTile, c.longTile);
        EXPECT_EQ(h.scoreThen, c.score);
        runner.release(c.tile, centreOf(tile.gameObject()));
        runner.frame();
    }
    // The last tile of the song's set, in the stage it was placed for.
    ASSERT_EQ(probe.lastTiles.size(), 1u);
    EXPECT_EQ(probe.lastTiles[0].stage, tv::RunStage::Song);
    EXPECT_TRUE(controller->events->songCompleted());
}

// The report's flags are what the nine flags were in each stage, now read off the one stage.
TEST_F(RunEventsOnBoard, TheReportsStageFlagsFollowTheStage) {
    openRows({row(), row()});
    struct Case {
        tv::RunStage stage;
        int reported;
        bool on1, on2, on3, end;
    };
    for (const Case c : {Case{tv::RunStage::Song, 0, false, false, false, false},
                         Case{tv::RunStage::Endless1, 1, true, false, false, false},
                         Case{tv::RunStage::Endless2, 2, false, true, false, false},
                         Case{tv::RunStage::Endless3, 3, false, false, true, false},
                         Case{tv::RunStage::Ended, 3, false, false, true, true}}) {
        progress->setStage(c.stage);
        const nlohmann::json r = tv::scenes::gameplayReport(eng());
        const int s = static_cast<int>(c.stage);
        EXPECT_EQ(r["stage"], c.reported) << s;
        EXPECT_EQ(r["flags"]["endlessmodeon1"], c.on1) << s;
        EXPECT_EQ(r["flags"]["endlessmodeon2"], c.on2) << s;
        EXPECT_EQ(r["flags"]["endlessmodeon3"], c.on3) << s;
        EXPECT_EQ(r["flags"]["endlessmodeEnd"], c.end) << s;
    }
}

TEST_F(RunEventsOnBoard, EveryStageChangeIsTold) {
    openRows({row(), row()});
    std::vector<tv::RunStage> told;
    auto& owner = eng().createObject("Probe").addComponent<Listener>();
    controller->events->stageChanged.subscribe(owner, [&](tv::RunStage s) { told.push_back(s); });
    progress->endless();
    progress->endless();  // no change, nothing told
    progress->endless2();
    progress->endless3();
    EXPECT_EQ(told, (std::vector<tv::RunStage>{tv::RunStage::Endless1, tv::RunStage::Endless2,
                                               tv::RunStage::Endless3}));
    EXPECT_EQ(progress->stage(), tv::RunStage::Endless3);
}

// A store whose n-th write, counted from when it is armed, fails and every one after it: a
// transaction that would reach it is rolled back whole.
class FailingStore : public engine::MemoryStore {
  public:
    int failAt = 0;  // 0: never
    int writes = 0;
    int single = 0;  // writes outside any transaction
    std::vector<engine::StoreWrites> transactions;

    void setInt(std::string_view key, int32_t value) override {
        ++single;
        if (apply()) MemoryStore::setInt(key, value);
    }
    void setString(std::string_view key, std::string_view value) override {
        ++single;
        if (apply()) MemoryStore::setString(key, value);
    }
    void setAll(const engine::StoreWrites& batch) override {
        transactions.push_back(batch);
        bool ok = true;
        for (std::size_t i = 0; i < batch.size(); ++i) ok = apply() && ok;
        if (!ok) return;
        for (const auto& [key, value] : batch) {
            if (const auto* i = std::get_if<int32_t>(&value))
                MemoryStore::setInt(key, *i);
            else
                MemoryStore::setString(key, std::get<std::string>(value));
        }
    }

  private:
    bool apply() { return failAt == 0 || ++writes < failAt; }
};

engine::HeadlessOptions withStore(std::unique_ptr<FailingStore> store) {
    engine::HeadlessOptions o;
    o.config.store = std::move(store);
    return o;
}

TEST(RunResults, AreWrittenAllOrNoneInOneTransaction) {
    using namespace runtest;
    const std::vector<std::string> keys = {"HighScore",    "GiftHamper",  "mananscorecounter",
                                           "Starstwinkle", "Hatstwinkle", "hatCounter"};
    for (int failAt = 1; failAt <= static_cast<int>(keys.size()) + 1; ++failAt) {
        engine::HeadlessRunner runner(withStore(std::make_unique<FailingStore>()));
        engine::Engine& e = runner.engine();
        auto& store = static_cast<FailingStore&>(e.store());
        scenes::registerScenes(e);
        e.registerScene(scenes::kGameplayScene, buildRunTestScene);
        writeText(store, StoredKeys::Levels, "twinkle");
        Detection::dontCheckFail = false;
        e.loadSceneNow(scenes::kGameplayScene);
        runner.frame();
        auto* hud = e.findObjectOfType<RunProgress>();
        ASSERT_NE(hud, nullptr);
        writeInt(store, StoredKeys::Score, 40);
        writeInt(store, StoredKeys::mananscorecounter, 7);
        hud->setSongCompleted(true);
        hud->setStage(RunStage::Ended);
        hud->progressBar->setFillAmount(1);

        store.single = 0;
        store.transactions.clear();
        store.failAt = failAt;
        DeadLandTouchScript::instance->GameOver();

        EXPECT_EQ(store.single, 0) << failAt;  // nothing of the results goes around the batch
        ASSERT_EQ(store.transactions.size(), 1u) << failAt;
        std::vector<std::string> written;
        for (const auto& [key, value] : store.transactions[0]) written.push_back(key);
        EXPECT_EQ(written, keys);  // the keys in the order the run always wrote them
        const bool all = failAt > static_cast<int>(keys.size());
        EXPECT_EQ(readInt(store, StoredKeys::HighScore), all ? 40 : 0) << failAt;
        EXPECT_EQ(readInt(store, StoredKeys::GiftHamper), all ? 1 : 0) << failAt;
        EXPECT_EQ(readInt(store, StoredKeys::mananscorecounter), all ? 10 : 7) << failAt;
        EXPECT_EQ(readInt(store, StoredKeys::Stars, "twinkle"), all ? 3 : 0) << failAt;
        EXPECT_EQ(readInt(store, StoredKeys::Hats, "twinkle"), all ? 3 : 0) << failAt;
        EXPECT_EQ(readInt(store, StoredKeys::hatCounter), all ? 3 : 0) << failAt;
        // The results the player sees are the same either way.
        EXPECT_EQ(hud->lastRunStars, 3);
        EXPECT_EQ(hud->lastRunCrowns, 3);
    }
}

}  // namespace
