#pragma once
// Services of the device the game runs on, each a small interface so the desktop build, the
// headless runner and tests can each provide their own.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/math.h"
#include "engine/notifications.h"
#include "engine/platform_events.h"
#include "engine/store.h"

namespace engine {

namespace ads {
class AdNetworks;
class FirstNetworkSdk;
class SecondNetworkSdk;
class InProcessAdNetworks;
}  // namespace ads

class Vibrator {
  public:
    virtual ~Vibrator() = default;
    virtual void vibrate(int milliseconds) = 0;
    virtual void vibrate() = 0;  // the device's default pattern
};

class KeyValueStore;

class NotificationScheduler {
  public:
    virtual ~NotificationScheduler() = default;
    virtual void schedule(double delaySeconds, const std::string& title, const std::string& message,
                          Color iconColor, const std::string& iconName) = 0;
    virtual void cancelAll() = 0;
    // As schedule, but a store write it makes joins `batch` instead, so that the notification is
    // stored in one transaction with what it belongs to. A scheduler that keeps nothing in the
    // store schedules at once.
    virtual void scheduleInto(StoreWrites& batch, double delaySeconds, const std::string& title,
                              const std::string& message, Color iconColor,
                              const std::string& iconName) {
        (void)batch;
        schedule(delaySeconds, title, message, iconColor, iconName);
    }
    // The engine hands over its store and the platform's clock once both exist; a scheduler
    // that keeps its notifications there reads them now.
    virtual void attach(KeyValueStore&, const WallClock&) {}
    // Once a frame: shows the notifications whose moment has come.
    virtual void deliverDue() {}
};

// A scheduler that keeps its notifications in the store (engine/notifications.h) and shows each
// when it falls due while the game runs, or at the next start if it fell due while the game was
// closed. Before `attach` it keeps them in memory only.
class StoringNotificationScheduler : public NotificationScheduler {
  public:
    StoringNotificationScheduler();
    ~StoringNotificationScheduler() override;
    void schedule(double delaySeconds, const std::string& title, const std::string& message,
                  Color iconColor, const std::string& iconName) override;
    void cancelAll() override;
    void scheduleInto(StoreWrites& batch, double delaySeconds, const std::string& title,
                      const std::string& message, Color iconColor,
                      const std::string& iconName) override;
    void attach(KeyValueStore& store, const WallClock& clock) override;
    void deliverDue() override;
    // Not yet shown, in the order scheduled.
    const std::vector<StoredNotification>& pendingNotifications() const;

  protected:
    virtual void show(const StoredNotification& notification) = 0;

  private:
    std::unique_ptr<MemoryStore> memory_;        // until attached
    std::unique_ptr<SystemWallClock> ownClock_;  // until attached
    std::unique_ptr<StoredNotifications> list_;
};

class AppServices {
  public:
    virtual ~AppServices() = default;
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual void setTargetFrameRate(int framesPerSecond) = 0;
    virtual int targetFrameRate() const = 0;
    virtual bool internetReachable() const = 0;
    // The application's id in the store, which addresses its store page: the application sets it
    // at start-up (empty before).
    const std::string& packageIdentifier() const { return packageIdentifier_; }
    void setPackageIdentifier(std::string identifier) {
        packageIdentifier_ = std::move(identifier);
    }

  private:
    std::string packageIdentifier_;
};

// Addresses the game may hand to the system: http, https or market, made only of characters that
// mean nothing to a shell or a launcher script, at most 2048 long.
bool isOpenableUrl(std::string_view url);

// Owns one of each service. A service left out is replaced by a quiet one (does nothing,
// reachable, system clock), so a Platform is always complete. The screen size is the engine's
// (Engine::screenWidth), set there by the backend. The advert networks are those the
// application installs (in-process ones on the desktop and in headless runs, a phone's SDKs);
// until then, quiet ones whose loads never complete.
class Platform {
  public:
    Platform(std::unique_ptr<Vibrator> vibrator = nullptr,
             std::unique_ptr<NotificationScheduler> notifications = nullptr,
             std::unique_ptr<AppServices> app = nullptr,
             std::unique_ptr<WallClock> clock = nullptr);
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Vibrator& vibrator() { return *vibrator_; }
    NotificationScheduler& notifications() { return *notifications_; }
    AppServices& app() { return *app_; }
    const AppServices& app() const { return *app_; }
    WallClock& clock() { return *clock_; }
    const WallClock& clock() const { return *clock_; }
    // Files dropped on the window, waiting for the game to take them.
    PlatformEvents& events() { return events_; }

    ads::AdNetworks& adNetworks() { return *adNetworks_; }
    void setAdNetworks(std::unique_ptr<ads::AdNetworks> networks);
    ads::FirstNetworkSdk& firstAdNetwork();
    ads::SecondNetworkSdk& secondAdNetwork();
    // The networks when they have no screen of their own (the game draws their adverts); null
    // where they are real.
    ads::InProcessAdNetworks* inProcessAdNetworks();

    // Once a frame, from Engine::step: the notifications that fell due are shown, then the advert
    // networks' callbacks that came due (realNow: real seconds since start-up) are run.
    void deliverDue(double realNow);

  private:
    std::unique_ptr<Vibrator> vibrator_;
    std::unique_ptr<NotificationScheduler> notifications_;
    std::unique_ptr<AppServices> app_;
    std::unique_ptr<WallClock> clock_;
    std::unique_ptr<ads::AdNetworks> adNetworks_;
    PlatformEvents events_;
};

}  // namespace engine
