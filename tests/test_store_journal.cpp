// The store journal of --store-journal: what the kill driver learns from a run it killed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "desktop/store_journal.h"
#include "engine/log.h"
#include "engine/report.h"
#include "fakes/ad_networks_inprocess.h"
#include "harness/headless_runner.h"
#include "harness/play_driver.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"

namespace {

namespace fs = std::filesystem;

// A fresh stream is opened at each call, so the result holds what has reached the file and not
// what a writer still buffers. A file that does not exist gives an empty list.
std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A store that notes, as each write reaches it, what the journal held at that moment.
class SpyStore : public engine::MemoryStore {
  public:
    explicit SpyStore(fs::path journal, std::vector<std::vector<std::string>>* seen)
        : journal_(std::move(journal)), seen_(seen) {}
    // The snapshot is taken before the value goes to the base class, so it shows whether the
    // journal's line was on file ahead of the write.
    void setInt(std::string_view key, int32_t value) override {
        seen_->push_back(linesOf(journal_));
        MemoryStore::setInt(key, value);
    }
    void setString(std::string_view key, std::string_view value) override {
        seen_->push_back(linesOf(journal_));
        MemoryStore::setString(key, value);
    }

  private:
    fs::path journal_;
    std::vector<std::vector<std::string>>* seen_;
};

struct StoreJournal : ::testing::Test {
    fs::path dir, file;
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's in this buffer, so it needs a writable
        // string, and `pattern` names the real folder afterwards.
        std::string pattern = (fs::temp_directory_path() / "tolvek-journal-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "journal.txt";
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
    }
    void TearDown() override {
        engine::setLogSink({});
        fs::remove_all(dir);
    }
    std::unique_ptr<desktop::StoreJournal> open() {
        std::string error;
        auto journal = desktop::StoreJournal::open(file, &error);
        EXPECT_TRUE(journal) << error;
        return journal;
    }
};

TEST_F(StoreJournal, EachWriteIsJournaledBeforeItReachesTheStoreAndEndedAfter) {
    std::vector<std::vector<std::string>> seen;
    auto journal = open();
    auto store = journal->watch(std::make_unique<SpyStore>(file, &seen));
    store->setInt("Gems", -7);
    store->setString("Levels", "twin \"kle\"");
    EXPECT_EQ(store->getInt("Gems"), -7);
    // At the first write its own W line is on file and no D yet. By the second, D has closed the
    // first write and the new W follows it. Integers stand bare; strings are quoted, with inner
    // quotes escaped.
    const std::vector<std::string> w1 = {"W \"Gems\" -7"};
    const std::vector<std::string> w2 = {"W \"Gems\" -7", "D", "W \"Levels\" \"twin \\\"kle\\\"\""};
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{w1, w2}));
    std::vector<std::string> all = w2;
    all.push_back("D");
    EXPECT_EQ(linesOf(file), all);

    // A second journal on the same file appends to it.
    auto again = open();
    // With no store to wrap, watch still returns one that takes writes. One setInt adds its W and
    // its D, so 4 lines become 6.
    auto other = again->watch(nullptr);
    other->setInt("Lifes", 3);
    EXPECT_EQ(linesOf(file).size(), all.size() + 2);
}

// Each phase is journaled as it begins, from what the report shows.
TEST_F(StoreJournal, PhasesAreJournaledAsTheyBegin) {
    using nlohmann::json;
    const json closeShown = {{"advertCloseShown", true}};
    // `reports` go to one journal in order, and `lines` is the whole file expected afterwards. A
    // phase is noted when a report shows it and the one before did not, so true, true, false, true
    // gives two lines. The advert's phase needs both the close control shown and a rewarded call
    // as the latest in `advertCalls`.
    struct Case {
        const char* what;
        std::vector<json> reports;
        std::vector<std::string> lines;
    } cases[] = {
        {"the board starts, stops and starts again",
         {{{"gameStarted", true}},
          {{"gameStarted", true}},
          {{"gameStarted", false}},
          {{"gameStarted", true}}},
         {"P play", "P play"}},
        {"the revive offer, then the results",
         {{{"panels", {{"reviveOffer", true}}}}, {{"panels", {{"results", true}}}}},
         {"P revive", "P results"}},
        {"a claimed gift's coins fly", {{{"gift", {{"coinsFlying", true}}}}}, {"P gift"}},
        {"a rewarded advert has run out",
         {{{"ads", closeShown}, {"advertCalls", {"ShowRewardedVideoForLifes"}}}},
         {"P advert"}},
        {"an interstitial asked for after the rewarded one pays nothing",
         {{{"ads", closeShown},
           {"advertCalls", {"GetLifesOnGameOver", "ShowPriorityInterstitial"}}}},
         {}},
        {"a rewarded advert not yet run out",
         {{{"advertCalls", {"ShowRewardedVideoForSongs"}}}},
         {}},
    };
    engine::HeadlessRunner runner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening appends, so without this the lines of the case before would still be there. The
        // new journal also carries no phase over from that case.
        fs::remove(file);
        auto journal = open();
        for (const json& r : c.reports) journal->observe(runner.engine(), [&] { return r; });
        EXPECT_EQ(linesOf(file), c.lines);
    }
}

// A scene that opens is journaled, also when it is the same scene again; so is the board's start,
// seen through the real scene.
TEST_F(StoreJournal, ScenesAreJournaledAsTheyOpen) {
    auto journal = open();
    engine::HeadlessOptions options;
    // The store must be in the options before the runner takes them, so that the engine's writes
    // pass through the journal. The journal is declared first and is thus destroyed after the
    // engine.
    options.config.store = journal->watch(nullptr);
    engine::HeadlessRunner runner(std::move(options));
    engine::Engine& e = runner.engine();
    com::velut::tolvek::scenes::registerScenes(e);
    // The empty report shows no phase, so these calls can note scenes but no P line.
    const auto observe = [&] { journal->observe(e, [] { return nlohmann::json::object(); }); };
    const auto scenes = [&] {
        std::vector<std::string> out;
        for (const std::string& line : linesOf(file))
            if (line[0] == 'S') out.push_back(line);
        return out;
    };
    e.loadSceneNow(com::velut::tolvek::scenes::kMenuScene);
    observe();
    runner.frames(2);
    observe();
    EXPECT_EQ(scenes(), (std::vector<std::string>{"S 1"}));
    e.loadSceneNow(com::velut::tolvek::scenes::kMenuScene);
    observe();
    com::velut::tolvek::writeText(e.store(), com::velut::tolvek::StoredKeys::Levels, "twinkle");
    com::velut::tolvek::scenes::setUpSkippedStartUp(e);
    e.loadSceneNow(com::velut::tolvek::scenes::kGameplayScene);
    observe();
    EXPECT_EQ(scenes(), (std::vector<std::string>{"S 1", "S 1", "S 2"}));

    engine::PlayDriver hand(e, {}, true);
    for (int i = 0; i < 120; ++i) {
        // The driver acts before the frame and the journal looks after it. The started board is
        // reported on many frames but must give a single line.
        hand.beforeFrame(runner.elapsed());
        runner.frame();
        journal->observe(e, [&] { return com::velut::tolvek::scenes::gameplayReport(e); });
    }
    const auto lines = linesOf(file);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "P play"), 1);
}

// A rewarded advert in the shop: its phase comes as its close control does, before the press that
// pays.
TEST_F(StoreJournal, ARewardedAdvertsPhaseComesBeforeItPays) {
    namespace tv = com::velut::tolvek;
    auto journal = open();
    engine::HeadlessOptions options;
    options.config.store = journal->watch(nullptr);
    engine::HeadlessRunner runner(std::move(options));
    engine::Engine& e = runner.engine();
    engine::ads::AdsSettings ads = engine::ads::fakeAdNetworks(e.platform())->settings();
    ads.rewardedSeconds = 0.5;
    engine::ads::fakeAdNetworks(e.platform())->setSettings(ads);
    tv::scenes::registerScenes(e);
    tv::writeInt(e.store(), tv::StoredKeys::Gems, 50);
    const engine::Report phases = tv::scenes::phasesReport();
    // The journal looks after every single frame, so a phase is noted in the frame where it first
    // shows and not after a later press.
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            runner.frame();
            journal->observe(e, [&] { return phases.build(e); });
        }
    };
    // The control's point is looked up at the click, so it must be on screen by then. Press and
    // release fall in separate frames. A failed ASSERT leaves this lambda, not the test.
    const auto click = [&](std::string_view operation, std::string_view argument = {}) {
        const auto p = engine::controlPoint(e, operation, argument);
        ASSERT_TRUE(p) << operation;
        runner.press(1, *p);
        frames(1);
        runner.release(1, *p);
        frames(2);
    };
    e.loadSceneNow(tv::scenes::kMenuScene);
    frames(60);
    click("Show");
    click("DiamondsReward", "0");
    const auto has = [&](const std::string& line) {
        const auto lines = linesOf(file);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // The limit of 300 frames keeps an advert that never finishes from hanging the test; the
    // assertion after the loop tells the two ways out apart.
    for (int i = 0; i < 5 * 60 && !has("P advert"); ++i) frames(1);
    ASSERT_TRUE(has("P advert"));
    // The store began at 50 and the reward is 20, so a line with 70 marks the payment: absent
    // while the close control waits, present once it is pressed.
    EXPECT_FALSE(has("W \"Gems\" 70"));
    click("AdvertClose");
    EXPECT_TRUE(has("W \"Gems\" 70"));
    const auto lines = linesOf(file);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "P advert"), 1);
}

}  // namespace
