// Lives: regeneration through the wall clock (one life per whole 10 minutes since the stamp, up to
// 10), the countdown at no lives, the spender, and the gameplay scene's no-more-lives panel with
// its day counter.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/StoredTime.h"
#include "engine/log.h"
#include "engine/tween_animation.h"
#include "meta/LifesNotificationHandler.h"
#include "meta/lifesubtractor.h"
#include "run_scene.h"
#include "scenes/Scenes.h"

using namespace std::chrono_literals;
using namespace com::velut::tolvek;
using runtest::RunScene;

namespace {

// The spender is placed in no scene of the game: the tests put it on a menu of their own.
constexpr int kMenuWithSpender = 4;

// The menu as the game composes it, its lives box carrying the timer; optionally with a spender.
struct LivesTimer : ::testing::Test {
    engine::HeadlessRunner runner;
    bool withSpender = false;
    LifesNotificationHandler* timer = nullptr;

    engine::Engine& e() { return runner.engine(); }
    engine::KeyValueStore& store() { return e().store(); }
    engine::FakeWallClock& clock() { return runner.platform().fakeClock(); }
    int lifes() { return readInt(store(), StoredKeys::Lifes); }
    void setLifes(int n) { writeInt(store(), StoredKeys::Lifes, n); }
    std::string shown() { return timer->box_Timer_Text->text; }
    std::string stamp() { return store().getString(StoredKeys::timeSet2.text); }
    // The stamp as it would have been stored `ago` before now (negative: after now).
    void stampAgo(std::chrono::system_clock::duration ago) {
        store().setString(StoredKeys::timeSet2.text, formatStoredTime(clock().now() - ago));
    }
    // Whether the stamp was stored within the last few frames.
    bool stampIsNow() {
        auto stored = parseStoredTime(stamp(), clock());
        if (!stored) return false;
        const double age = LocalDateTime::now(clock()).secondsSince(*stored);
        return age >= 0 && age < 0.1;
    }

    void SetUp() override {
        scenes::registerScenes(e());
        e().registerScene(kMenuWithSpender, [](engine::Engine& en) {
            scenes::buildMenuScene(en);
            en.createObject("Spender").addComponent<lifesubtractor>();
        });
    }
    // Opens the screen and runs two frames, so that a fixed step has run.
    void open() {
        e().loadSceneNow(withSpender ? kMenuWithSpender : scenes::kMenuScene);
        runner.frames(2);
        timer = e().findObjectOfType<LifesNotificationHandler>();
        ASSERT_NE(timer, nullptr);
    }
};

}  // namespace

TEST_F(LivesTimer, FirstStartCreatesTheStampAndShowsTheLives) {
    setLifes(5);  // what the start-up screen stores on a first start
    ASSERT_FALSE(store().hasKey(StoredKeys::timeSet2.text));
    e().loadSceneNow(scenes::kMenuScene);
    e().time().timeScale = 0;  // the timer's start sets time scale 1
    runner.frames(3);
    timer = e().findObjectOfType<LifesNotificationHandler>();
    EXPECT_EQ(e().time().timeScale, 1);
    EXPECT_TRUE(stampIsNow());
    EXPECT_EQ(lifes(), 5);
    EXPECT_EQ(shown(), "5");
}

TEST_F(LivesTimer, LivesComeBackForEveryWholeTenMinutes) {
    struct Case {
        int before;
        std::chrono::seconds sinceStamp;
        int after;
        const char* text;
        bool stampRenewed;
    };
    const std::vector<Case> cases = {
        {9, 10min, 10, "10", true},     {0, 25min, 2, "2", true},
        {3, 3h, 10, "10", true},        {10, 10min, 10, "10", true},  // at full stock: renewed
        {9, 9min + 59s, 9, "9", false}, {4, 59min + 59s, 9, "9", true},
        {-2, 30min, 1, "1", true},      {0, 30h, 10, "10", true},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.before) + " lives, " + std::to_string(c.sinceStamp.count()) + " s";
        setLifes(c.before);
        stampAgo(c.sinceStamp);
        const std::string before = stamp();
        open();
        EXPECT_EQ(lifes(), c.after) << what;
        EXPECT_EQ(shown(), c.text) << what;
        if (c.stampRenewed)
            EXPECT_TRUE(stampIsNow()) << what;
        else
            EXPECT_EQ(stamp(), before) << what;
    }
}

TEST_F(LivesTimer, MinutesPastTheLastWholeTenAreDropped) {
    setLifes(0);
    stampAgo(25min);
    open();
    EXPECT_EQ(lifes(), 2);
    clock().advance(9min + 59s);
    runner.frames(2);
    EXPECT_EQ(lifes(), 2);  // the 5 minutes beyond the grant did not count
    clock().advance(1s);
    runner.frames(2);
    EXPECT_EQ(lifes(), 3);
}

TEST_F(LivesTimer, AtNoLivesTheTextCountsDownToTheNextLife) {
    setLifes(0);
    open();  // a new stamp
    EXPECT_EQ(shown(), "9 : 59");
    clock().advance(9min + 59s);
    runner.frames(2);
    EXPECT_EQ(shown(), "0 : 0");
    EXPECT_EQ(lifes(), 0);
    clock().advance(1s);
    runner.frames(2);
    EXPECT_EQ(shown(), "1");

    struct Case {
        Ticks elapsed;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0s, "9 : 59"},        {3min + 20s, "6 : 39"},
        {9min + 55s, "0 : 4"}, {9min + 59s + 900ms, "0 : 0"},
        {-500ms, "9 : 59"},  // a clock set back: beyond 9 and 59
        {-30s, "9 : 89"},      {-2min, "11 : 59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LifesNotificationHandler::countdownText(c.elapsed), c.text)
            << c.elapsed.count() << " ticks";
}

TEST_F(LivesTimer, AClockSetBackKeepsWaiting) {
    setLifes(3);
    open();
    const std::string stampAtOpen = stamp();
    clock().advance(-2h);
    runner.frames(10);
    EXPECT_EQ(lifes(), 3);
    EXPECT_EQ(stamp(), stampAtOpen);
    clock().advance(2h + 9min);
    runner.frames(2);
    EXPECT_EQ(lifes(), 3);  // 9 minutes past the stamp
    clock().advance(1min);
    runner.frames(2);
    EXPECT_EQ(lifes(), 4);
}

// Daylight saving and travel change the clock's offset from UTC, not the time that passed.
TEST_F(LivesTimer, AChangeOfTheClocksOffsetIsNoTimePassing) {
    struct Case {
        std::chrono::seconds offsetChange;
        std::chrono::seconds realWait;
        int after;
    };
    const std::vector<Case> cases = {
        {1h, 1min, 3},    {1h, 10min, 4},  // clocks forward: no six lives for a minute
        {-1h, 10min, 4},  {-1h, 9min, 3},  // clocks back: the life still comes in 10 minutes
        {-14h, 20min, 5}, {12h, 0s, 3},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.offsetChange.count()) + " s offset, " +
                                 std::to_string(c.realWait.count()) + " s";
        clock().offset = 2h;
        setLifes(3);
        stampAgo(0s);
        open();
        ASSERT_EQ(lifes(), 3) << what;
        clock().offset += c.offsetChange;
        clock().advance(c.realWait);
        runner.frames(2);
        EXPECT_EQ(lifes(), c.after) << what;
    }
}

TEST_F(LivesTimer, AStampThatIsNoStoredTimeCountsAsAbsent) {
    std::vector<std::string> warnings;
    engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
    });
    for (const char* bad : {"yesterday", "", "-12x", "99999999999999999999999"}) {
        warnings.clear();
        setLifes(3);
        store().setString(StoredKeys::timeSet2.text, bad);
        open();
        EXPECT_TRUE(stampIsNow()) << bad;  // a new wait from now, no lives granted
        EXPECT_EQ(lifes(), 3) << bad;
        EXPECT_EQ(warnings.size(), 1u) << bad;
    }
    engine::setLogSink({});
}

TEST_F(LivesTimer, TheSpenderTakesOneLifeButNeverGoesBelowNone) {
    withSpender = true;
    const std::vector<std::pair<int, int>> cases = {{5, 4}, {1, 0}, {0, 0}, {-1, -1}, {10, 9}};
    for (auto [before, after] : cases) {
        setLifes(before);
        stampAgo(0s);
        open();
        EXPECT_EQ(lifes(), after) << before;
        runner.frames(5);
        EXPECT_EQ(lifes(), after) << before << ": once per opening";
    }
}

// The gameplay scene: the head-up lives carry the timer; the no-more-lives panel and the days.
namespace {

struct GameplayLives : RunScene {
    engine::FakeWallClock& clock() { return runner.platform().fakeClock(); }
    engine::Text& livesText() { return *hud->lives; }
    engine::GameObject& noLivesPanel() { return *panels->nomorelifepan; }
    void openOn(int day, int hour = 9) {
        const CivilDateTime when{2026, 3, day, hour, 0, 0};
        clock().current = engine::WallClock::TimePoint{std::chrono::seconds{
            (LocalDateTime::fromCivil(when).ticks - kUnixEpochTicks) / 10'000'000}};
        open();
    }
};

}  // namespace

TEST_F(GameplayLives, TheHeadUpLivesRegenerateAndCountDown) {
    setStored(StoredKeys::Lifes, 9);
    clock().advance(10min);
    runner.frames(2);
    EXPECT_EQ(stored(StoredKeys::Lifes), 10);
    EXPECT_EQ(livesText().text, "10");

    // At no lives the countdown stays on the label the display rewrites every frame.
    setStored(StoredKeys::Lifes, 0);
    clock().advance(3min + 20s);
    runner.frames(3);
    EXPECT_EQ(livesText().text, "6 : 39");
    setStored(StoredKeys::Lifes, 4);
    runner.frame();
    EXPECT_EQ(livesText().text, "4");
}

TEST_F(GameplayLives, NoLifeLeftOpensThePanelWhoseAdvertGivesTwo) {
    setStored(StoredKeys::Lifes, 0);
    panels->gameplaytoplay("twinkle");
    runner.frame();
    EXPECT_TRUE(shown(panels->nomorelifepan));
    auto* tween = noLivesPanel().child(1).child(0).getComponent<engine::TweenAnimation>();
    ASSERT_NE(tween, nullptr);
    EXPECT_TRUE(tween->isPlaying());

    click("LivesAdButton");
    EXPECT_EQ(advertCalls().back(), "GetLifesOnGameOver");
    EXPECT_EQ(AdsManager::Instance()->rewardNo, 6);
    EXPECT_EQ(stored(StoredKeys::Lifes), 0);  // an advert not completed pays nothing

    struct Case {
        int before, after;
    };
    for (const Case& c : {Case{0, 2}, Case{9, 10}, Case{10, 10}, Case{-1, 1}}) {
        setStored(StoredKeys::Lifes, c.before);
        panels->NoMoreLife();
        panels->AddLifes();  // what the advert service calls once it is watched
        EXPECT_EQ(stored(StoredKeys::Lifes), c.after) << c.before;
        EXPECT_FALSE(shown(panels->nomorelifepan)) << c.before;
    }
}

TEST_F(GameplayLives, TheDayCounterNeverShowsANegativeNumber) {
    struct Case {
        int day;
        const char* shown;
        int stored;
    };
    for (const Case& c : {Case{10, "15", 15}, Case{25, "0", 0}, Case{26, "0", -1},
                          Case{31, "0", -6}, Case{1, "24", 24}}) {
        openOn(c.day);
        EXPECT_EQ(panels->Days->text, c.shown) << c.day;
        EXPECT_EQ(stored(StoredKeys::daysLeft), c.stored) << c.day;
        EXPECT_EQ(stored(StoredKeys::date), c.day) << c.day;
        EXPECT_EQ(panels->now.dayOfMonth(), c.day);
    }
    // The day is the local one: 20:00 UTC on the 31st is already the 1st of the next month at +10.
    clock().offset = 10h;
    openOn(31, 20);
    EXPECT_EQ(stored(StoredKeys::date), 1);
    EXPECT_EQ(panels->Days->text, "24");
}
