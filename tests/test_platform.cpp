#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/platform_fake.h"

namespace {

TEST(Platform, OnlyPlainWebAndStoreAddressesAreOpenable) {
    const char* good[] = {
        "https://example.org/",
        "http://example.org/a/b?x=1&y=2#top",
        "market://details?id=com.velut.tolvek",
        "https://example.org/search?q=piano+tiles%20game,1",
    };
    for (const char* url : good) EXPECT_TRUE(engine::isOpenableUrl(url)) << url;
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

TEST(Platform, MissingServicesAreQuietOnes) {
    engine::Platform p;
    p.vibrator().vibrate(30);
    p.notifications().schedule(1.0, "t", "m", engine::Color::white(), "icon");
    p.app().setTargetFrameRate(60);
    EXPECT_EQ(p.app().targetFrameRate(), 60);
    EXPECT_FALSE(p.app().quitRequested());
    p.app().quit();
    EXPECT_TRUE(p.app().quitRequested());
    EXPECT_EQ(p.app().packageIdentifier(), "com.velut.tolvek");
}

TEST(RecordingPlatform, RecordsEveryCall) {
    engine::RecordingPlatform p;
    engine::Platform& base = p;
    base.vibrator().vibrate(40);
    base.vibrator().vibrate();
    EXPECT_EQ(p.recordingVibrator().vibrations,
              (std::vector<engine::RecordedVibration>{{40, false}, {0, true}}));

    base.notifications().schedule(43200, "Hooray!", " Your Reward Is Ready. ",
                                  engine::Color{1, 0.5f, 0, 1}, "icon_0");
    EXPECT_EQ(p.recordingNotifications().pending.size(), 1u);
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
    EXPECT_EQ(base.clock().now().time_since_epoch(), engine::kRecordingClockStart);
    p.fakeClock().advance(std::chrono::hours(12));
    EXPECT_EQ(base.clock().now().time_since_epoch(),
              engine::kRecordingClockStart + std::chrono::hours(12));
}

}  // namespace
