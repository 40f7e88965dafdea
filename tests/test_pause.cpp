// The back key and the pause, through the real scenes: Escape pauses a run and resumes it with the
// countdown, a loss of focus pauses it, a pause pays, costs and rewards nothing, and the back key
// closes the panel open on each screen or, on the menu, asks before quitting.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/input.h"
#include "engine/play_targets.h"
#include "engine/shown_controls.h"
#include "field/MovePanel.h"
#include "harness/headless_runner.h"
#include "scene_presses.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"

namespace {

using namespace com::velut::tolvek;

struct Pause : ::testing::Test {
    engine::HeadlessRunner runner;
    engine::Engine& e = runner.engine();
    Pause() {
        scenes::registerScenes(e);
        auto& store = e.store();
        writeInt(store, StoredKeys::Lifes, 5);
        writeInt(store, StoredKeys::Gems, 50);
        writeInt(store, StoredKeys::Sound, 1);
        writeInt(store, StoredKeys::Vibration, 0);
    }

    nlohmann::json report() { return scenes::gameplayReport(e); }
    int stored(const IntKey& key) { return readInt(e.store(), key); }
    void back() {
        e.input().queueKey(engine::kBackKey);
        runner.frames(2);
    }
    void click(std::string_view operation, std::string_view argument = {}) {
        tests::clickControl(e, runner, operation, argument);
    }
    bool clickable(std::string_view operation) {
        return engine::controlPoint(e, operation).has_value();
    }
    float boardY() { return MovePanel::instance->transform().localPosition().y; }

    // The board of the first song, its start tile pressed and play running for a second.
    void playASecond() {
        writeText(e.store(), StoredKeys::Levels, "twinkle");
        scenes::setUpSkippedStartUp(e);
        e.loadSceneNow(scenes::kGameplayScene);
        tests::pressStartTile(e, runner);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(MovePanel::instance && MovePanel::instance->gameStarted);
        runner.seconds(1);
        AdsManager::Instance()->calls.clear();
    }

    void openMenu() {
        scenes::setUpSkippedStartUp(e);
        e.loadSceneNow(scenes::kMenuScene);
        runner.frames(3);
    }
};

TEST_F(Pause, EscapeDuringASongPausesAndResumeCountsDownBeforePlayGoesOn) {
    playASecond();
    const nlohmann::json before = report();
    back();
    nlohmann::json r = report();
    EXPECT_TRUE(r["pause"]["shown"]);
    EXPECT_EQ(e.time().timeScale, 0);
    EXPECT_TRUE(clickable("Resume"));
    EXPECT_TRUE(clickable("PauseHome"));
    EXPECT_TRUE(clickable("PauseQuit"));
    // The board stands still however long the pause lasts.
    const float y = boardY();
    runner.seconds(5);
    EXPECT_EQ(boardY(), y);
    EXPECT_EQ(report()["score"], before["score"]);

    click("Resume");
    r = report();
    EXPECT_FALSE(r["pause"]["shown"]);
    EXPECT_TRUE(r["panels"]["countdown"]);
    EXPECT_EQ(boardY(), y);  // still, while it counts 3-2-1
    runner.seconds(2.5);
    EXPECT_EQ(boardY(), y);
    ASSERT_TRUE(runner.runUntil([&] { return report()["panels"]["countdown"] == false; }, 120));
    runner.seconds(0.5);
    EXPECT_NE(boardY(), y);
    EXPECT_EQ(e.time().timeScale, 1);
}

TEST_F(Pause, APauseChangesNoPaymentLifeOrReward) {
    playASecond();
    const int gems = stored(StoredKeys::Gems), lifes = stored(StoredKeys::Lifes);
    const int best = stored(StoredKeys::HighScore), stars = stored(StoredKeys::mananscorecounter);
    back();  // pause
    back();  // the back key resumes too, with the countdown
    EXPECT_TRUE(report()["panels"]["countdown"]);
    ASSERT_TRUE(runner.runUntil([&] { return report()["panels"]["countdown"] == false; }, 240));
    e.setFocus(false);  // the window left: paused again
    runner.frames(2);
    EXPECT_TRUE(report()["pause"]["shown"]);
    e.setFocus(true);
    runner.frames(2);
    EXPECT_TRUE(report()["pause"]["shown"]);  // until the player resumes
    EXPECT_EQ(stored(StoredKeys::Gems), gems);
    EXPECT_EQ(stored(StoredKeys::Lifes), lifes);
    EXPECT_EQ(stored(StoredKeys::HighScore), best);
    EXPECT_EQ(stored(StoredKeys::mananscorecounter), stars);
    EXPECT_TRUE(AdsManager::Instance()->calls.empty());

    // Home leaves the run as the results' Home does: nothing paid, no life taken.
    click("PauseHome");
    ASSERT_TRUE(runner.runUntil([&] { return e.activeSceneIndex() == scenes::kMenuScene; }, 5));
    EXPECT_EQ(stored(StoredKeys::Gems), gems);
    EXPECT_EQ(stored(StoredKeys::Lifes), lifes);
    EXPECT_EQ(stored(StoredKeys::HighScore), best);
}

TEST_F(Pause, QuitFromThePauseEndsTheGame) {
    playASecond();
    back();
    click("PauseQuit");
    EXPECT_TRUE(e.platform().app().quitRequested());
}

TEST_F(Pause, EscapeAtTheReviveOfferDeclinesItAndCostsItsLife) {
    playASecond();
    // The tiles go by unplayed: the first missed one opens the offer.
    ASSERT_TRUE(runner.runUntil([&] { return report()["panels"]["reviveOffer"] == true; }, 1200));
    runner.seconds(1);
    back();
    EXPECT_FALSE(report()["pause"]["shown"]);  // no pause over the offer
    EXPECT_FALSE(report()["panels"]["reviveOffer"]);
    EXPECT_EQ(stored(StoredKeys::Lifes), 4);
}

// After a declined revive: Escape leaves the interstitial advert to its own close, then the
// results go home as their Home does.
TEST_F(Pause, EscapeOnTheResultsGoesHomeOnceTheAdvertIsClosed) {
    playASecond();
    ASSERT_TRUE(runner.runUntil([&] { return report()["panels"]["reviveOffer"] == true; }, 1200));
    runner.seconds(1);
    click("nothanksrevive");
    ASSERT_TRUE(runner.runUntil([&] { return report()["ads"]["advertShowing"] == true; }, 120));
    back();
    EXPECT_TRUE(report()["ads"]["advertShowing"]);
    EXPECT_EQ(e.activeSceneIndex(), scenes::kGameplayScene);
    EXPECT_FALSE(report()["pause"]["shown"]);
    runner.seconds(3.1);
    click("AdvertClose");
    ASSERT_TRUE(report()["panels"]["home"]);
    back();
    EXPECT_EQ(e.activeSceneIndex(), scenes::kMenuScene);
    EXPECT_EQ(stored(StoredKeys::Lifes), 4);  // the decline's, and no more
}

TEST_F(Pause, EscapeWithoutASongToPlayGoesBackToTheSongs) {
    writeText(e.store(), StoredKeys::Levels, "no-such-song");
    scenes::setUpSkippedStartUp(e);
    e.loadSceneNow(scenes::kGameplayScene);
    runner.seconds(2);
    back();
    EXPECT_EQ(e.activeSceneIndex(), scenes::kMenuScene);
    EXPECT_EQ(stored(StoredKeys::Lifes), 5);
}

// Escape on the menu's screens: each panel closes; with none open the quit question opens, and
// Escape again closes it.
TEST_F(Pause, EscapeOnTheMenuClosesItsPanelOrAsksBeforeQuitting) {
    openMenu();
    struct Case {
        const char* open;    // the control that opens the panel, empty: none
        const char* field;   // the report's menu or settings field of the panel
        bool settingsField;  // the field is in "settings", else in "menu"
    };
    const std::vector<Case> cases = {
        {"quitmenu", "quitShown", false},
        {"Show", "shopShown", false},
        {"OpenSettings", "shown", true},
        {"", "quitShown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        if (*c.open) click(c.open);
        auto field = [&] {
            const nlohmann::json r = report();
            return c.settingsField ? r["settings"][c.field] : r["menu"][c.field];
        };
        if (*c.open) {
            ASSERT_TRUE(field());
            back();
            EXPECT_FALSE(field());
            EXPECT_TRUE(report()["menu"]["menuShown"]);
        } else {
            back();  // nothing open: the quit question
            EXPECT_TRUE(field());
            EXPECT_FALSE(report()["menu"]["menuShown"]);
            back();
            EXPECT_FALSE(field());
        }
        EXPECT_FALSE(e.platform().app().quitRequested());
    }
}

}  // namespace
