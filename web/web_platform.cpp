/*
 * Carries the engine's device requests to the browser through small JavaScript functions, logging
 * some of them on the way. A notification that falls due becomes a log line, and quitting only
 * sets a flag that quitRequested() reports.
 */
#include "web/web_platform.h"

#include <emscripten.h>

#include "engine/log.h"

namespace {

// clang-format off
EM_JS(void, tolvek_vibrate, (int ms), {
    if (navigator.vibrate) navigator.vibrate(ms);
});
// With "noopener" the new tab gets no handle back to the game's page.
EM_JS(void, tolvek_open_url, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});
// The browser's answer is firm only when offline; online means some network is connected, not that
// a server can be reached.
EM_JS(int, tolvek_online, (), {
    return navigator.onLine ? 1 : 0;
});
// clang-format on

}  // namespace

namespace web {

void WebVibrator::vibrate(int milliseconds) {
    engine::logInfo("vibrate " + std::to_string(milliseconds) + " ms");
    tolvek_vibrate(milliseconds);
}

void WebVibrator::vibrate() {
    engine::logInfo("vibrate");
    tolvek_vibrate(400);  // what a phone's default pattern lasts, about
}

void WebNotificationScheduler::show(const engine::StoredNotification& n) {
    engine::logInfo("notification: " + engine::escapeControls(n.title) + " |" +
                    engine::escapeControls(n.message) + "|");
}

void WebAppServices::quit() {
    // A page cannot close itself; the game stops stepping and says so.
    quit_ = true;
    engine::logInfo("the game was quit; reload the page to play again");
}

void WebAppServices::openUrl(const std::string& url) {
    // Checked before the page is called, so a refused address opens no tab.
    if (!engine::isOpenableUrl(url)) {
        engine::logWarning(
            "refused to open an address that is not a plain http, https or market address");
        return;
    }
    tolvek_open_url(url.c_str());
}

bool WebAppServices::internetReachable() const {
    return tolvek_online() != 0;
}

// The services pass into the Platform by unique_ptr, and the caller owns the Platform.
std::unique_ptr<engine::Platform> makeWebPlatform() {
    return std::make_unique<engine::Platform>(std::make_unique<WebVibrator>(),
                                              std::make_unique<WebNotificationScheduler>(),
                                              std::make_unique<WebAppServices>());
}

}  // namespace web
