#pragma once
// The device services of a browser page: the phone's vibration (navigator.vibrate), addresses
// opened in a new tab, the network's state as the browser reports it, and notifications kept in
// the store and shown on the page's log when they fall due (a page that is closed shows nothing).
#include <memory>

#include "engine/platform.h"

namespace web {

class WebVibrator final : public engine::Vibrator {
  public:
    void vibrate(int milliseconds) override;
    void vibrate() override;
};

class WebNotificationScheduler final : public engine::StoringNotificationScheduler {
  protected:
    void show(const engine::StoredNotification& notification) override;
};

class WebAppServices final : public engine::AppServices {
  public:
    void quit() override;
    bool quitRequested() const override { return quit_; }
    void openUrl(const std::string& url) override;
    void setTargetFrameRate(int framesPerSecond) override { fps_ = framesPerSecond; }
    int targetFrameRate() const override { return fps_; }
    bool internetReachable() const override;

  private:
    bool quit_ = false;
    int fps_ = 0;
};

std::unique_ptr<engine::Platform> makeWebPlatform();

}  // namespace web
