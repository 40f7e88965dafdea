#pragma once
// The desktop's device services: the vibrator rumbles the game controllers the window has open
// (and logs); notifications are shown by the
// desktop's notification service (notify-send) when they fall due while the game runs, or at
// the next start; store and web addresses go to the desktop's opener.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform.h"

namespace desktop {

class DesktopVibrator final : public engine::Vibrator {
  public:
    void vibrate(int milliseconds) override;
    void vibrate() override;
    // Set by the window while it has game controllers open; empty: nothing rumbles.
    void setRumble(std::function<void(int milliseconds)> rumble) { rumble_ = std::move(rumble); }

  private:
    std::function<void(int)> rumble_;
};

class DesktopNotificationScheduler final : public engine::StoringNotificationScheduler {
  public:
    void schedule(double delaySeconds, const std::string& title, const std::string& message,
                  engine::Color iconColor, const std::string& iconName) override;
    void cancelAll() override;

  protected:
    // Title and message go to notify-send as two arguments of their own, never through a shell.
    void show(const engine::StoredNotification& notification) override;
};

class DesktopAppServices final : public engine::AppServices {
  public:
    void quit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    // Only addresses that pass engine::isOpenableUrl, handed to xdg-open as one argument.
    void openUrl(const std::string& url) override;
    void setTargetFrameRate(int framesPerSecond) override { frameRate_ = framesPerSecond; }
    int targetFrameRate() const override { return frameRate_; }
    bool internetReachable() const override { return true; }

  private:
    bool quitRequested_ = false;
    int frameRate_ = -1;
};

class DesktopPlatform final : public engine::Platform {
  public:
    DesktopPlatform();
    DesktopNotificationScheduler& desktopNotifications() { return *notifications_; }

  private:
    // Views of services the base owns.
    DesktopNotificationScheduler* notifications_;
};

}  // namespace desktop
