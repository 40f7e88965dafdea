#include "engine/platform_fake.h"

namespace engine {

void RecordingNotificationScheduler::schedule(double delaySeconds, const std::string& title,
                                              const std::string& message, Color iconColor,
                                              const std::string& iconName) {
    ScheduledNotification n{delaySeconds, title, message, iconColor, iconName};
    scheduled.push_back(n);
    pending.push_back(std::move(n));
}

void RecordingNotificationScheduler::cancelAll() {
    ++cancelAllCount;
    pending.clear();
}

void RecordingAppServices::setTargetFrameRate(int fps) {
    frameRateRequests.push_back(fps);
    frameRate = fps;
}

// The base owns the services; the views are taken from it, so they have the types made here.
RecordingPlatform::RecordingPlatform()
    : Platform(std::make_unique<RecordingVibrator>(),
               std::make_unique<RecordingNotificationScheduler>(),
               std::make_unique<RecordingAppServices>(), std::make_unique<FakeWallClock>()),
      vibrator_(&static_cast<RecordingVibrator&>(vibrator())),
      notifications_(&static_cast<RecordingNotificationScheduler&>(notifications())),
      app_(&static_cast<RecordingAppServices&>(app())),
      clock_(&static_cast<FakeWallClock&>(clock())) {
    clock_->current = WallClock::TimePoint(kRecordingClockStart);
}

}  // namespace engine
