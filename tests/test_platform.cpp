#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/identity.h"
#include "engine/engine.h"
#include "engine/notifications.h"
#include "engine/platform.h"
#include "engine/platform_fake.h"
#include "fakes/ad_networks_inprocess.h"
#include "harness/headless_runner.h"

namespace {

// The check works on the text alone. The scheme must stand at the very start in lower case,
// something must follow it, and characters a shell or markup would interpret, such as quotes,
// backticks, semicolons and spaces, refuse the whole address.
TEST(Platform, OnlyPlainWebAndStoreAddressesAreOpenable) {
    const char* good[] = {
        "https://example.org/",
        "http://example.org/a/b?x=1&y=2#top",
        "market://details?id=com.velut.tolvek",
        "https://example.org/search?q=piano+tiles%20game,1",
    };
    for (const char* url : good) EXPECT_TRUE(engine::isOpenableUrl(url)) << url;
    // Held as std::string because one entry contains a NUL: a C string would end there and look
    // like a good address. Its explicit length of 23 counts 20 characters up to the slash, then a,
    // NUL and b. The last entry has only good characters and fails on its length of 2120.
    const std::string bad[] = {
        "",
        "https://",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org",
        "HTTPS://example.org",
        "-https://example.org",
        "https://example.org/$(reboot)",
        "https://example.org/`id`",
        "https://example.org/a b",
        "https://example.org/a;b",
        "https://example.org/a'b",
        "https://example.org/a\"b",
        "https://example.org/a\nb",
        "https://example.org/a|b",
        "https://example.org/a<b>",
        std::string("https://example.org/a\0b", 23),
        "https://example.org/" + std::string(2100, 'a'),
    };
    for (const std::string& url : bad) EXPECT_FALSE(engine::isOpenableUrl(url)) << url;
}

// A default-built Platform still hands out a usable vibrator and scheduler, so callers need no
// null checks. The first two calls have nothing to assert: returning normally is the result.
TEST(Platform, MissingServicesAreQuietOnes) {
    engine::Platform p;
    p.vibrator().vibrate(30);
    p.notifications().schedule(1.0, "t", "m", engine::Color::white(), "icon");
    p.app().setTargetFrameRate(60);
    EXPECT_EQ(p.app().targetFrameRate(), 60);
    EXPECT_FALSE(p.app().quitRequested());
    // Quitting raises a flag and returns, which is why the next line can still read it.
    p.app().quit();
    EXPECT_TRUE(p.app().quitRequested());
    // The application names itself at start-up; the engine knows no game's id.
    EXPECT_EQ(p.app().packageIdentifier(), "");
    p.app().setPackageIdentifier(app::kPackageIdentifier);
    EXPECT_EQ(p.app().packageIdentifier(), "com.velut.tolvek");
}

// Every call goes through the base reference, as game code would make it, while the records are
// read from the derived object.
TEST(RecordingPlatform, RecordsEveryCall) {
    engine::RecordingPlatform p;
    engine::Platform& base = p;
    base.vibrator().vibrate(40);
    base.vibrator().vibrate();
    // A call without a duration is kept as 0 with the second member true, which tells it apart
    // from a timed one.
    EXPECT_EQ(p.recordingVibrator().vibrations,
              (std::vector<engine::RecordedVibration>{{40, false}, {0, true}}));

    base.notifications().schedule(43200, "Hooray!", " Your Reward Is Ready. ",
                                  engine::Color{1, 0.5f, 0, 1}, "icon_0");
    EXPECT_EQ(p.recordingNotifications().pending.size(), 1u);
    // Cancelling empties the pending list but leaves the scheduled history, so a test can still
    // see what was asked for.
    base.notifications().cancelAll();
    EXPECT_TRUE(p.recordingNotifications().pending.empty());
    ASSERT_EQ(p.recordingNotifications().scheduled.size(), 1u);
    EXPECT_EQ(p.recordingNotifications().scheduled[0].message, " Your Reward Is Ready. ");
    EXPECT_EQ(p.recordingNotifications().cancelAllCount, 1);

    base.app().openUrl("market://details?id=x");
    base.app().setTargetFrameRate(60);
    base.app().quit();
    EXPECT_EQ(p.recordingApp().openedUrls, std::vector<std::string>{"market://details?id=x"});
    EXPECT_EQ(base.app().targetFrameRate(), 60);
    EXPECT_TRUE(base.app().quitRequested());

    p.setInternetReachable(false);
    EXPECT_FALSE(base.app().internetReachable());
    // The fake clock stands still until it is advanced, so both comparisons can be exact.
    EXPECT_EQ(base.clock().now().time_since_epoch(), engine::kRecordingClockStart);
    p.fakeClock().advance(std::chrono::hours(12));
    EXPECT_EQ(base.clock().now().time_since_epoch(),
              engine::kRecordingClockStart + std::chrono::hours(12));
}

// What a frame's step 1 asks of the platform, in order.
using CallLog = std::vector<std::string>;

// Logs the per-frame delivery call and ignores the rest. It keeps a reference, so the log must
// outlive the engine that ends up owning this object.
class LoggingNotifications final : public engine::NotificationScheduler {
  public:
    explicit LoggingNotifications(CallLog& log) : log_(log) {}
    void schedule(double, const std::string&, const std::string&, engine::Color,
                  const std::string&) override {}
    void cancelAll() override {}
    void deliverDue() override { log_.push_back("notifications"); }

  private:
    CallLog& log_;
};

class LoggingAdNetworks final : public engine::ads::AdNetworks {
  public:
    explicit LoggingAdNetworks(CallLog& log) : log_(log) {}
    // The interface demands a reference even though this test requests no advert. A private
    // Platform without networks lends its own, valid as long as this object lives.
    engine::ads::FirstNetworkSdk& first() override { return quiet_.firstAdNetwork(); }
    engine::ads::SecondNetworkSdk& second() override { return quiet_.secondAdNetwork(); }
    void deliverDue(double realNow) override {
        log_.push_back("adverts at " + std::to_string(realNow));
    }

  private:
    CallLog& log_;
    engine::Platform quiet_;
};

// The time passed to the networks is the running sum of the steps: 0.5, then 0.5 + 0.25 = 0.75.
// The log is declared before the engine and so is destroyed after it.
TEST(Platform, DeliversDueNotificationsThenDueAdvertCallbacksOnceAFrame) {
    CallLog log;
    auto platform =
        std::make_unique<engine::Platform>(nullptr, std::make_unique<LoggingNotifications>(log));
    platform->setAdNetworks(std::make_unique<LoggingAdNetworks>(log));
    engine::EngineConfig config;
    config.platform = std::move(platform);
    engine::Engine e(std::move(config));
    e.step(0.5);
    e.step(0.25);
    EXPECT_EQ(log, (CallLog{"notifications", "adverts at " + std::to_string(0.5), "notifications",
                            "adverts at " + std::to_string(0.75)}));
    EXPECT_EQ(e.platform().inProcessAdNetworks(), nullptr);  // not networks of our own
}

TEST(Platform, WithoutInstalledNetworksNoAdvertLoadsUntilOursAreInstalled) {
    engine::Engine e;
    engine::Platform& p = e.platform();
    EXPECT_EQ(p.inProcessAdNetworks(), nullptr);
    EXPECT_EQ(engine::ads::fakeAdNetworks(p), nullptr);
    int loads = 0;
    const auto load = [&] {
        // The network is looked up on each call, so the same lambda reaches the installed networks
        // the second time.
        p.firstAdNetwork().LoadRewarded(
            "unit", {}, [&](std::shared_ptr<engine::ads::RewardedAd>, auto) { ++loads; });
    };
    load();
    // Two seconds of frames give a late callback every chance to arrive.
    for (int i = 0; i < 120; ++i) e.step(1.0 / 60);
    EXPECT_EQ(loads, 0);

    engine::ads::FakeAdNetworks& ours = engine::ads::installFakeAdNetworks(p);
    EXPECT_EQ(p.inProcessAdNetworks(), &ours);
    EXPECT_EQ(engine::ads::fakeAdNetworks(p), &ours);
    ours.force(1, engine::ads::ForcedOutcome::Ready);
    load();
    EXPECT_EQ(loads, 0);  // never inside the call that asked
    e.step(1.0 / 60);
    EXPECT_EQ(loads, 1);
}

TEST(HeadlessRunner, OnlyTheRunnerHasNetworksOfOurOwn) {
    engine::HeadlessBackend backend;
    EXPECT_EQ(engine::ads::fakeAdNetworks(backend.platform()), nullptr);
    engine::HeadlessRunner runner;
    ASSERT_NE(engine::ads::fakeAdNetworks(runner.platform()), nullptr);
    EXPECT_EQ(runner.platform().app().packageIdentifier(), "");  // the application names itself
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// A headless runner over a copy of the given stored keys: a restart of the game.
std::unique_ptr<engine::HeadlessRunner> startOver(
    const std::vector<std::pair<std::string, engine::StoredValue>>& stored,
    engine::WallClock::TimePoint now) {
    engine::HeadlessOptions o;
    auto store = std::make_unique<engine::MemoryStore>();
    for (const auto& [k, v] : stored) store->set(k, v);
    o.config.store = std::move(store);
    auto runner = std::make_unique<engine::HeadlessRunner>(std::move(o));
    // Set before the first frame, since that frame decides what is due by this clock.
    runner->platform().fakeClock().current = now;
    return runner;
}

TEST(Notifications, LiveInTheStoreAndAreShownWhenDueOrAtTheNextStart) {
    engine::HeadlessRunner first;
    auto& n = first.platform().recordingNotifications();
    n.schedule(12 * 3600, "Hooray!", " Your Reward Is Ready. ", {1, 0.3f, 0.15f, 1}, "icon_0");
    n.schedule(60, "Soon", "one minute", {}, "icon_0");
    // Stops half a second short of the 60 s notification; the next second carries the clock to
    // 60.5 s and past it.
    first.seconds(59.5);
    EXPECT_TRUE(n.shown.empty());
    first.seconds(1);
    ASSERT_EQ(n.shown.size(), 1u);
    EXPECT_EQ(n.shown[0].title, "Soon");
    ASSERT_EQ(n.pending.size(), 1u);
    // The entry keeps the delay it was scheduled with, not the time remaining: still 43200 after a
    // minute has passed.
    EXPECT_EQ(n.pending[0].delaySeconds, 12 * 3600);

    // Closed before the gift fell due, started again a day later: shown at the first frame.
    const auto later = first.platform().clock().now() + 24h;
    auto second = startOver(first.engine().store().entries(), later);
    auto& again = second->platform().recordingNotifications();
    // The list is already read back before any frame runs; showing what is overdue waits for the
    // frame below.
    ASSERT_EQ(again.pending.size(), 1u);
    EXPECT_EQ(again.pending[0].message, " Your Reward Is Ready. ");
    second->frame();
    ASSERT_EQ(again.shown.size(), 1u);
    EXPECT_EQ(again.shown[0].title, "Hooray!");
    EXPECT_TRUE(again.pending.empty());

    // Cancelling all removes them from the store too.
    again.schedule(100, "x", "y", {}, "icon_0");
    again.cancelAll();
    auto third = startOver(second->engine().store().entries(), later + 1h);
    // No frame has run here, so an overdue entry would still be pending. An empty list therefore
    // proves that both the cancelled entry and the gift already shown have left the store.
    EXPECT_TRUE(third->platform().recordingNotifications().pending.empty());
}

// Covers text that does not parse, JSON of the wrong shape, and a list whose entry lacks fields.
TEST(Notifications, AStoredListThatIsNotOneIsReadAsNone) {
    for (const char* text : {"", "{}", "[1]", "[{\"title\":\"x\"}]", "not json"}) {
        auto runner = startOver({{engine::StoredNotifications::kStoreKey, std::string(text)}},
                                engine::WallClock::TimePoint(engine::kRecordingClockStart));
        auto& n = runner->platform().recordingNotifications();
        EXPECT_TRUE(n.pending.empty()) << text;
        // Scheduling must still work after a bad read, and the count of 1 shows that nothing from
        // the old text was carried over.
        n.schedule(5, "a", "b", {}, "icon_0");
        EXPECT_EQ(n.pending.size(), 1u) << text;
    }
}

}  // namespace
