// The timed gift: ready 12 hours after its wait began, 10, 20 or 30 gems counted up one at a time
// after the claim while ten coins fly to the gem counter, and a notification for the next one.
// Frames of 0.01 s, so the waits of 0.02 and 0.03 s end on frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "common/StoredTime.h"
#include "common/UiObject.h"
#include "engine/random.h"
#include "engine/report.h"
#include "engine/tween_animation.h"
#include "engine/ui.h"
#include "harness/headless_runner.h"
#include "meta/GiftBuilder.h"
#include "meta/GiftReport.h"
#include "meta/TimeHelper.h"
#include "scenes/Scenes.h"

using namespace com::velut::tolvek;
using namespace std::chrono_literals;
using engine::GameObject;

namespace {

constexpr int kGiftScene = scenes::kMenuScene;
constexpr double kTwelveHours = 12 * 3600;

// The fixed seed makes a run repeatable. The tests still read the drawn amount from gift->diamonds
// and do not count on a particular one.
engine::HeadlessOptions giftOptions() {
    engine::HeadlessOptions options;
    options.frameTime = 0.01;
    options.seed = 7;
    return options;
}

struct Gift : ::testing::Test {
    engine::HeadlessRunner runner{giftOptions()};
    // Both pointers are null until open() fills them, so the helpers that go through `gift` may be
    // called only after it.
    NotificationHandler* gift = nullptr;
    GameObject* counter = nullptr;

    engine::Engine& e() { return runner.engine(); }
    engine::KeyValueStore& store() { return e().store(); }
    engine::FakeWallClock& clock() { return runner.platform().fakeClock(); }
    engine::RecordingNotificationScheduler& notifications() {
        return runner.platform().recordingNotifications();
    }
    // The stored balance. After a claim it holds the full amount at once, while shownGems() is
    // still counting up to it.
    int gems() { return readInt(store(), StoredKeys::Gems); }
    // What the menu's gem counter shows.
    int shownGems() { return std::stoi(gift->gameDiamondText->text); }
    GameObject& box() { return *gift->gift_Box; }
    GameObject& panel() { return *gift->reward_Panel; }
    bool boxInteractable() { return box().getComponent<engine::Button>()->interactable; }
    float boxAlpha() { return box().child(0).getComponent<engine::Image>()->color.a; }
    bool boxTweenPlaying() { return box().getComponent<engine::TweenAnimation>()->isPlaying(); }
    bool tweenPlaying(GameObject& o) {
        return o.getComponent<engine::TweenAnimation>()->isPlaying();
    }
    // Coins are added behind the panel's own children, so the count is whatever lies past that
    // fixed number.
    int coins() { return panel().childCount() - NotificationHandler::kFirstCoinChild; }
    // Stores a wait that began `ago` before the fake clock's present. A negative value puts the
    // start in the future, as after a clock set back.
    void startedAgo(std::chrono::system_clock::duration ago) {
        store().setString(StoredKeys::timeSet.text, formatStoredTime(clock().now() - ago));
    }
    // Whether the wait's start was stored within the last few frames.
    bool startIsNow() {
        auto start = parseStoredTime(store().getString(StoredKeys::timeSet.text), clock());
        if (!start) return false;
        // A start in the future gives a negative age and fails. The limit of 0.1 s is ten frames,
        // which leaves room for the three that open() runs.
        const double age = LocalDateTime::now(clock()).secondsSince(*start);
        return age >= 0 && age < 0.1;
    }
    nlohmann::json report() {
        engine::Report r;
        addGiftReport(r);
        addNotificationsReport(r);
        return r.build(e());
    }

    void SetUp() override {
        // The checks of the form 50 + amount count from this balance.
        writeInt(store(), StoredKeys::Gems, 50);
        scenes::registerScenes(e());  // the gift on the menu, as the game composes it
    }
    // Loads the menu anew and looks up the gift and the counter again, so a test can call it
    // repeatedly with a different stored start. The start has to be in the store before the call.
    void open() {
        e().loadSceneNow(kGiftScene);
        runner.frames(3);
        gift = e().findObjectOfType<NotificationHandler>();
        ASSERT_NE(gift, nullptr);
        counter = gift->targetGO.get();  // the menu's gem counter
        ASSERT_NE(counter, nullptr);
    }
    // Press and release fall in separate frames, as a real tap would. The second frame handles the
    // release, so the effect of the click is visible on return.
    void click(GameObject& control) {
        runner.pressAt(3, control);
        runner.frame();
        runner.releaseAt(3, control);
        runner.frame();
    }
    // Opens a ready gift and claims it; the scaled time of the claim.
    double openAndClaim() {
        startedAgo(13h);
        open();
        click(box());
        EXPECT_TRUE(panel().activeSelf());
        click(gift->claimButton->gameObject());
        // Read after the frame that handled the release; the offsets in the tests below are
        // measured from here.
        return e().time().time;
    }
    // Stops at the first frame at or past the time, with a microsecond of tolerance for summed
    // frame times. The tests aim between frames: claimed + 0.015 ends on the frame at 0.02, so
    // rounding cannot move a check to the neighbouring frame.
    void runUntil(double time) {
        while (e().time().time + 1e-6 < time) runner.frame();
    }
};

}  // namespace

TEST_F(Gift, FirstLaunchWaitsTwelveHoursAndSaysWhen) {
    // A missing start is what makes this a first launch, so the test makes sure the fixture's
    // preparation stored none.
    ASSERT_FALSE(store().hasKey(StoredKeys::timeSet.text));
    open();
    EXPECT_TRUE(startIsNow());
    EXPECT_FALSE(boxInteractable());
    EXPECT_FLOAT_EQ(boxAlpha(), 0.5f);
    EXPECT_FALSE(boxTweenPlaying());
    ASSERT_EQ(notifications().pending.size(), 1u);
    const engine::ScheduledNotification& n = notifications().pending[0];
    EXPECT_EQ(n.delaySeconds, kTwelveHours);
    EXPECT_EQ(n.title, "Hooray!");
    // The space at either end belongs to the message and is compared too.
    EXPECT_EQ(n.message, " Your Reward Is Ready. ");
    EXPECT_EQ(n.iconColor, (engine::Color{1, 0.3f, 0.15f, 1}));
    EXPECT_EQ(n.iconName, "bell");
    const auto r = report();
    EXPECT_EQ(r["gift"]["ready"], false);
    EXPECT_EQ(r["gift"]["panelShown"], false);
    EXPECT_EQ(
        r["notifications"],
        nlohmann::json::parse(
            R"([{"delay": 43200.0, "title": "Hooray!", "message": " Your Reward Is Ready. "}])"));
}

TEST_F(Gift, ReadyTwelveHoursAfterTheWaitBegan) {
    struct Case {
        std::chrono::seconds ago;
        bool ready;
    };
    // The limit is inclusive: exactly 12 hours is ready, a minute less is not. A start one hour
    // ahead gives a wait of minus one hour, which is not ready either.
    const std::vector<Case> cases = {
        {11h + 59min, false}, {12h, true}, {30h, true}, {-1h, false},  // clock set back
    };
    for (const Case& c : cases) {
        startedAgo(c.ago);
        const std::string start = store().getString(StoredKeys::timeSet.text);
        // The cases share one runner, so notifications left by an earlier case are removed before
        // checking that opening adds none.
        notifications().pending.clear();
        open();
        EXPECT_EQ(boxInteractable(), c.ready) << c.ago.count();
        EXPECT_FLOAT_EQ(boxAlpha(), c.ready ? 1.0f : 0.5f) << c.ago.count();
        EXPECT_EQ(boxTweenPlaying(), c.ready) << c.ago.count();
        EXPECT_EQ(gift->startTween, c.ready) << c.ago.count();
        EXPECT_EQ(report()["gift"]["ready"], c.ready);
        // A stored wait goes on: no new start, no new notification.
        EXPECT_EQ(store().getString(StoredKeys::timeSet.text), start);
        EXPECT_TRUE(notifications().pending.empty());
    }
}

TEST_F(Gift, TheWaitingBoxLightsUpWhenTheTwelveHoursAreOver) {
    startedAgo(11h + 59min);
    open();
    click(box());  // dimmed: nothing opens
    EXPECT_FALSE(panel().activeSelf());
    // Brings the wait from 11 h 59 min to exactly 12 h without reloading the scene, so the box has
    // to notice the time by itself while frames pass.
    clock().advance(1min);
    runner.frames(3);
    EXPECT_TRUE(boxInteractable());
    EXPECT_FLOAT_EQ(boxAlpha(), 1);
    EXPECT_TRUE(boxTweenPlaying());
}

// The twelve hours are real ones, whatever the clock's offset from UTC did meanwhile.
TEST_F(Gift, AChangeOfTheClocksOffsetIsNoTimePassing) {
    struct Case {
        std::chrono::seconds offsetChange;
        std::chrono::seconds realWait;
        bool ready;
    };
    // With the offset moved by +1 h, 11 real hours look like 12 on the local clock and must not be
    // enough. With -1 h, 12 real hours look like 11 and must be. In the last case the local clock
    // shows 14 hours after one real hour.
    const std::vector<Case> cases = {
        {1h, 11h, false},          {1h, 12h, true},  {-1h, 12h, true},
        {-1h, 11h + 59min, false}, {13h, 1h, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.offsetChange.count()) + " s offset, " +
                                 std::to_string(c.realWait.count()) + " s";
        // Set afresh for each case, since the change below is added to it and would otherwise pile
        // up.
        clock().offset = -5h;
        startedAgo(0s);
        open();
        // The wait starts now, so the box must be dimmed before the offset and the clock move;
        // otherwise a later "ready" would prove nothing.
        ASSERT_FALSE(boxInteractable()) << what;
        clock().offset += c.offsetChange;
        clock().advance(c.realWait);
        runner.frames(3);
        EXPECT_EQ(boxInteractable(), c.ready) << what;
        EXPECT_EQ(report()["gift"]["ready"], c.ready) << what;
    }
}

// Text that cannot be read as a time is handled like a missing start: a new stamp, a dimmed box
// and one notification.
TEST_F(Gift, AStartThatIsNoStoredTimeBeginsANewWait) {
    store().setString(StoredKeys::timeSet.text, "soon");
    open();
    EXPECT_TRUE(startIsNow());
    EXPECT_FALSE(boxInteractable());
    EXPECT_EQ(notifications().pending.size(), 1u);
}

TEST_F(Gift, OpeningShowsTheAmountAndCancelsTheNotification) {
    startedAgo(12h);
    open();
    // Opening a stored wait schedules nothing, so one is added by hand to give the cancelling
    // something to remove.
    notifications().schedule(100, "earlier", "one", {}, "bell");
    click(box());
    EXPECT_EQ(notifications().cancelAllCount, 1);
    EXPECT_TRUE(notifications().pending.empty());
    EXPECT_TRUE(panel().activeSelf());
    EXPECT_TRUE(tweenPlaying(panel().child(0)));
    EXPECT_TRUE(tweenPlaying(panel().child(2)));
    EXPECT_EQ(gift->Coinstext->text, std::to_string(gift->diamonds));
    // The box goes back to its waiting look as soon as the gift is opened, before the claim.
    EXPECT_FALSE(box().getComponent<engine::TweenAnimation>()->isPlaying());
    EXPECT_FLOAT_EQ(boxAlpha(), 0.5f);
    const auto r = report();
    EXPECT_EQ(r["gift"]["panelShown"], true);
    EXPECT_EQ(r["gift"]["amount"], gift->diamonds);
    EXPECT_EQ(r["notifications"], nlohmann::json::array());
}

// Draws the reward directly under 30 different seeds. Comparing the whole set checks two things:
// no other amount turns up, and each of the three does.
TEST_F(Gift, TheAmountIs10Or20Or30) {
    startedAgo(12h);
    open();
    std::set<int> amounts;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        engine::Random::seed(seed);
        gift->GetReward();
        amounts.insert(gift->diamonds);
        EXPECT_EQ(gift->Coinstext->text, std::to_string(gift->diamonds));
    }
    EXPECT_EQ(amounts, (std::set<int>{10, 20, 30}));
}

TEST_F(Gift, TheClaimCountsUpOneGemEvery20MillisecondsAfterTheCoinsBurst) {
    const double claimed = openAndClaim();
    const int amount = gift->diamonds;
    ASSERT_TRUE(amount == 10 || amount == 20 || amount == 30) << amount;
    EXPECT_FALSE(gift->claimButton->interactable);

    struct Check {
        double after;  // seconds after the claim
        int coins;
        int gemsAdded;
        bool flying;
    };
    // The count starts 0.6 s after the claim and adds a gem every 0.02 s. For 10 gems the last
    // comes at 0.8 s, for 30 at 1.2 s, both well before the panel closes at 2 s.
    const double lastGem = 0.6 + 0.02 * amount;
    // Coins appear 0.03 s apart, so at 0.155 s there are 5 and at 0.305 s all ten, which is when
    // the flight begins. The first gem is due at 0.62 s and the fifth at 0.70 s, and the checks
    // come just after. The flying flag stays up until the panel closes, even once the count is
    // done.
    const std::vector<Check> checks = {
        {0.015, 0, 0, false},
        {0.035, 1, 0, false},
        {0.155, 5, 0, false},
        {0.305, 10, 0, true},
        {0.595, 10, 0, true},
        {0.625, 10, 1, true},
        {0.705, 10, 5, true},
        {lastGem - 0.015, 10, amount - 1, true},
        {lastGem + 0.005, 10, amount, true},
        {1.985, 10, amount, true},
    };
    // The claim has stored the whole amount; the counter counts up to it.
    for (const Check& c : checks) {
        runUntil(claimed + c.after);
        EXPECT_EQ(coins(), c.coins) << c.after;
        EXPECT_EQ(shownGems(), 50 + c.gemsAdded) << c.after;
        EXPECT_EQ(gems(), 50 + amount) << c.after;
        EXPECT_EQ(gift->collectBool, c.flying) << c.after;
    }
    EXPECT_EQ(gift->gameDiamondText->text, std::to_string(gems()));
    EXPECT_EQ(report()["gift"]["coinsFlying"], true);
    // Every coin has reached the gem counter, which was brought to the front of its siblings.
    const engine::Vec3 target = counter->transform().position();
    // The coins follow the panel's first four children, hence 4 + i. The small tolerance allows
    // for float rounding at the end of the flight.
    for (int i = 0; i < NotificationHandler::kCoinCount; ++i)
        EXPECT_LT(engine::distance(panel().child(4 + i).transform().position(), target), 1e-3) << i;
    EXPECT_EQ(counter->transform().siblingIndex(), counter->parent()->childCount() - 1);

    // Two seconds after the claim the panel closes; the next wait began with the claim.
    const std::string start = store().getString(StoredKeys::timeSet.text);
    // Just past the closing at 2 s; the last check above, at 1.985 s, was just before it.
    runUntil(claimed + 2.015);
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_FALSE(gift->collectBool);
    EXPECT_EQ(coins(), 0);
    EXPECT_TRUE(gift->claimButton->interactable);
    // Closing must not stamp the start again, or the next gift would come two seconds late.
    EXPECT_EQ(store().getString(StoredKeys::timeSet.text), start);
    ASSERT_EQ(notifications().pending.size(), 1u);
    EXPECT_EQ(notifications().pending[0].delaySeconds, kTwelveHours);
    EXPECT_EQ(gems(), 50 + amount);
    runner.frames(3);
    EXPECT_FALSE(boxInteractable());
    EXPECT_FLOAT_EQ(boxAlpha(), 0.5f);
    const auto r = report();
    EXPECT_EQ(r["gift"]["ready"], false);
    EXPECT_EQ(r["gift"]["panelShown"], false);
    EXPECT_EQ(r["gift"]["coinsFlying"], false);
}

// Repeats the claim at three points: during the burst at 0.1 s, then twice around 0.5 s, before
// the first gem shows. The direct calls go past the disabled button, so the claim itself has to
// refuse them; the click tries the button as well.
TEST_F(Gift, ASecondClaimWhileTheCoinsFlyPaysNothingMore) {
    const double claimed = openAndClaim();
    const int amount = gift->diamonds;
    runUntil(claimed + 0.1);
    gift->ClaimRewardAnim();
    runUntil(claimed + 0.5);
    gift->ClaimRewardAnim();
    click(gift->claimButton->gameObject());
    // Past the closing at 2 s, so a second payment or leftover coins from a repeated claim would
    // have shown by now.
    runUntil(claimed + 3);
    EXPECT_EQ(gems(), 50 + amount);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(notifications().pending.size(), 1u);
    // One pending notification could also mean that a repeated claim cancelled the first and made
    // another. A single scheduled one rules that out.
    EXPECT_EQ(notifications().scheduled.size(), 1u);
}

// A game killed while the coins count up must find the gift paid and the next one waiting: the
// claim stores its gems, the next wait and its reminder at once, before the counter shows a gem.
TEST_F(Gift, TheClaimStoresItsGemsTheNextWaitAndItsReminderAtOnce) {
    const double claimed = openAndClaim();
    // Ends on the frame at 0.02 s, before the first coin at 0.03 s and long before the first gem
    // at 0.62 s. What is stored here is what a player would find after the game was killed.
    runUntil(claimed + 0.015);
    EXPECT_EQ(shownGems(), 50);
    EXPECT_EQ(gems(), 50 + gift->diamonds);
    EXPECT_TRUE(startIsNow());
    ASSERT_EQ(notifications().pending.size(), 1u);
    EXPECT_EQ(notifications().pending[0].delaySeconds, kTwelveHours);
}

TEST_F(Gift, ClosingRemovesOnlyTheCoinsThatWereMade) {
    // Hiding the gift's owner stops the burst where it is; the close comes all the same.
    for (double cutAfter : {0.0, 0.125}) {
        const double claimed = openAndClaim();
        runUntil(claimed + cutAfter);
        gift->gameObject().setActive(false);
        const int made = coins();
        // A coin is made every 0.03 s: a cut at 0 gives none, one at 0.125 gives floor(4.17) = 4.
        // The small addition keeps an exact multiple from being rounded down to one coin fewer.
        EXPECT_EQ(made, static_cast<int>(std::floor(cutAfter / 0.03 + 1e-6))) << cutAfter;
        // Called by hand, because the owner is hidden. With 0 or 4 coins made instead of ten, the
        // close has to go by the children that exist and leave the panel's own in place.
        gift->DeAct();
        runner.frame();
        EXPECT_EQ(coins(), 0) << cutAfter;
        EXPECT_FALSE(panel().activeSelf());
        EXPECT_FALSE(gift->collectBool);
        // Showing the owner again must not take up the stopped burst; running past the 2 s closing
        // time would reveal late coins.
        gift->gameObject().setActive(true);
        runUntil(claimed + 3);
        EXPECT_EQ(coins(), 0) << cutAfter;
    }
}

// Checks both directions without a time zone: second 0 is midnight of 1 January 1970, whatever
// offset a clock has. Negative stamps lead to dates before 1970, down to the first second of year
// 1.
TEST(TimeHelper, ConvertsBetweenUnixTimeStampsAndDateTimes) {
    struct Case {
        double seconds;
        CivilDateTime civil;
    };
    const std::vector<Case> cases = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {1'773'133'200, {2026, 3, 10, 9, 0, 0}},
        {-86'400, {1969, 12, 31, 0, 0, 0}},
        {-62'135'596'800, {1, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto dt = Utils::TimeHelper::UnixTimeStampToDateTime(c.seconds);
        ASSERT_TRUE(dt.has_value()) << c.seconds;
        EXPECT_EQ(dt->ticks, LocalDateTime::fromCivil(c.civil).ticks) << c.seconds;
        EXPECT_EQ(Utils::TimeHelper::DateTimeToUnixTimeStamp(*dt), c.seconds);
    }
    auto half = Utils::TimeHelper::UnixTimeStampToDateTime(1.5);
    ASSERT_TRUE(half.has_value());
    // A tick is 100 ns, so 1.5 s is 15,000,000 ticks; the half second must survive the way there
    // and back.
    EXPECT_EQ(half->ticks - kUnixEpochTicks, 15'000'000);
    EXPECT_EQ(Utils::TimeHelper::DateTimeToUnixTimeStamp(*half), 1.5);
    // Values with no date give an empty result: not-a-number, a huge number, one second before
    // year 1, and the first second of year 10000.
    for (double outside : {std::nan(""), 1e300, -62'135'596'801.0, 253'402'300'800.0})
        EXPECT_FALSE(Utils::TimeHelper::UnixTimeStampToDateTime(outside).has_value()) << outside;
}
