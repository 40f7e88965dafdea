#pragma once
// A platform that records every call, for the headless runner and tests.
#include <chrono>
#include <string>
#include <vector>

#include "engine/platform.h"

namespace engine {

struct RecordedVibration {
    int milliseconds = 0;  // 0 for the default pattern
    bool defaultPattern = false;
    bool operator==(const RecordedVibration&) const = default;
};

class RecordingVibrator final : public Vibrator {
  public:
    std::vector<RecordedVibration> vibrations;
    void vibrate(int milliseconds) override { vibrations.push_back({milliseconds, false}); }
    void vibrate() override { vibrations.push_back({0, true}); }
};

struct ScheduledNotification {
    double delaySeconds = 0;
    std::string title;
    std::string message;
    Color iconColor;
    std::string iconName;
};

// Keeps its notifications in the store like a device's scheduler; "shows" one by recording it.
class RecordingNotificationScheduler final : public StoringNotificationScheduler {
  public:
    std::vector<ScheduledNotification> scheduled;  // every call, kept after cancelAll
    std::vector<ScheduledNotification> pending;    // not yet shown; emptied by cancelAll
    std::vector<ScheduledNotification> shown;      // fell due, in order
    int cancelAllCount = 0;

    void schedule(double delaySeconds, const std::string& title, const std::string& message,
                  Color iconColor, const std::string& iconName) override;
    void cancelAll() override;
    void scheduleInto(StoreWrites& batch, double delaySeconds, const std::string& title,
                      const std::string& message, Color iconColor,
                      const std::string& iconName) override;
    void attach(KeyValueStore& store, const WallClock& clock) override;
    void deliverDue() override;

  protected:
    void show(const StoredNotification& n) override;

  private:
    void mirrorPending();
};

class RecordingAppServices final : public AppServices {
  public:
    std::vector<std::string> openedUrls;
    std::vector<int> frameRateRequests;
    int quitCount = 0;
    int frameRate = -1;
    bool reachable = true;

    void quit() override { ++quitCount; }
    bool quitRequested() const override { return quitCount > 0; }
    void openUrl(const std::string& url) override { openedUrls.push_back(url); }
    void setTargetFrameRate(int fps) override;
    int targetFrameRate() const override { return frameRate; }
    bool internetReachable() const override { return reachable; }
};

// Where the recording platform's wall clock starts: 2026-03-10 09:00:00 UTC, UTC offset
// 0. A fixed moment, so that runs repeat; the headless runner moves it on with every frame.
inline constexpr std::chrono::seconds kRecordingClockStart{1'773'133'200};

class RecordingPlatform final : public Platform {
  public:
    RecordingPlatform();

    RecordingVibrator& recordingVibrator() { return *vibrator_; }
    RecordingNotificationScheduler& recordingNotifications() { return *notifications_; }
    RecordingAppServices& recordingApp() { return *app_; }
    FakeWallClock& fakeClock() { return *clock_; }

    void setInternetReachable(bool reachable) { app_->reachable = reachable; }

  private:
    // Views of the services the base owns; they live exactly as long as this object.
    RecordingVibrator* vibrator_;
    RecordingNotificationScheduler* notifications_;
    RecordingAppServices* app_;
    FakeWallClock* clock_;
};

}  // namespace engine
