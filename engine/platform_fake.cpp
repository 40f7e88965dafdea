/*
 * Records what the game asks of the device while notifications still run through the real storing
 * scheduler. Each override calls its base version and then copies the base's list into `pending`,
 * so the public vectors can be read directly after a call. Notifications reach `shown` through the
 * base, which calls show() for those that fell due. The platform's constructor puts the recording
 * services into the base and keeps typed pointers to them.
 */
#include "engine/platform_fake.h"

namespace engine {

namespace {
ScheduledNotification recorded(const StoredNotification& n) {
    return {n.delaySeconds, n.title, n.message, n.iconColor, n.iconName};
}
}  // namespace

void RecordingNotificationScheduler::schedule(double delaySeconds, const std::string& title,
                                              const std::string& message, Color iconColor,
                                              const std::string& iconName) {
    scheduled.push_back({delaySeconds, title, message, iconColor, iconName});
    StoringNotificationScheduler::schedule(delaySeconds, title, message, iconColor, iconName);
    mirrorPending();
}

void RecordingNotificationScheduler::scheduleInto(StoreWrites& batch, double delaySeconds,
                                                  const std::string& title,
                                                  const std::string& message, Color iconColor,
                                                  const std::string& iconName) {
    scheduled.push_back({delaySeconds, title, message, iconColor, iconName});
    // The base version adds straight to its list and doesn't go through the virtual schedule(), so
    // the call is recorded once, by the line above.
    StoringNotificationScheduler::scheduleInto(batch, delaySeconds, title, message, iconColor,
                                               iconName);
    mirrorPending();
}

// Counts the call even when nothing was pending; `scheduled` and `shown` keep their entries.
void RecordingNotificationScheduler::cancelAll() {
    ++cancelAllCount;
    StoringNotificationScheduler::cancelAll();
    mirrorPending();
}

void RecordingNotificationScheduler::attach(KeyValueStore& store, const WallClock& clock) {
    StoringNotificationScheduler::attach(store, clock);
    // The store may already hold notifications from an earlier run, so `pending` can now contain
    // entries that never appeared in `scheduled`.
    mirrorPending();
}

void RecordingNotificationScheduler::deliverDue() {
    StoringNotificationScheduler::deliverDue();
    // Must follow the base call: while show() runs, `pending` still lists the notifications being
    // shown.
    mirrorPending();
}

void RecordingNotificationScheduler::show(const StoredNotification& n) {
    shown.push_back(recorded(n));
}

// Rebuilds the whole copy each time, so it cannot drift from the base's list. Changing `pending`
// from outside has no effect on what is delivered.
void RecordingNotificationScheduler::mirrorPending() {
    pending.clear();
    for (const StoredNotification& n : pendingNotifications()) pending.push_back(recorded(n));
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
    // The clock was already handed to the base, so its start is set through the view, which the
    // initialiser list has filled by now.
    clock_->current = WallClock::TimePoint(kRecordingClockStart);
}

}  // namespace engine
