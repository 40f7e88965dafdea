#include "desktop/platform_desktop.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <memory>

#include "engine/log.h"

namespace desktop {

// A phone's default vibration lasts about this long.
constexpr int kDefaultVibrationMs = 400;

void DesktopVibrator::vibrate(int milliseconds) {
    engine::logVerbose("vibrate " + std::to_string(milliseconds) + " ms");
    if (rumble_) rumble_(milliseconds);
}

void DesktopVibrator::vibrate() {
    engine::logVerbose("vibrate");
    if (rumble_) rumble_(kDefaultVibrationMs);
}

namespace {

// Starts the program with its arguments, each one argument of its own, without a shell, and does
// not wait for it: it is forked twice, so init adopts it and it is never left as our zombie.
bool startDetached(std::vector<std::string> args) {
    // Built before forking: the child only calls exec and _exit.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const pid_t opener = fork();
        if (opener == 0) {
            execvp(argv[0], argv.data());
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void DesktopNotificationScheduler::schedule(double delaySeconds, const std::string& title,
                                            const std::string& message, engine::Color iconColor,
                                            const std::string& iconName) {
    // Whole seconds: the delays are hours long.
    engine::logVerbose("notification in " + std::to_string(std::llround(delaySeconds)) +
                       " s: " + engine::escapeControls(title) + " |" +
                       engine::escapeControls(message) + "|");
    StoringNotificationScheduler::schedule(delaySeconds, title, message, iconColor, iconName);
}

void DesktopNotificationScheduler::cancelAll() {
    if (const std::size_t n = pendingNotifications().size(); n > 0)
        engine::logVerbose("notifications cancelled: " + std::to_string(n));
    StoringNotificationScheduler::cancelAll();
}

void DesktopNotificationScheduler::show(const engine::StoredNotification& n) {
    engine::logVerbose("notification: " + engine::escapeControls(n.title) + " |" +
                       engine::escapeControls(n.message) + "|");
    // The exec fails quietly where no notification service is installed; the log line stays.
    if (!startDetached({"notify-send", "--app-name=Tolvek", "--", n.title, n.message}))
        engine::logWarning("could not start notify-send to show the notification");
}

void DesktopAppServices::openUrl(const std::string& url) {
    if (!engine::isOpenableUrl(url)) {
        engine::logWarning(
            "refused to open an address that is not a plain http, https or "
            "market address");
        return;
    }
    if (!startDetached({"xdg-open", url})) {
        engine::logWarning("could not start xdg-open");
        return;
    }
    engine::logInfo("handed to xdg-open: " + url);
}

DesktopPlatform::DesktopPlatform()
    : engine::Platform(
          std::make_unique<DesktopVibrator>(), std::make_unique<DesktopNotificationScheduler>(),
          std::make_unique<DesktopAppServices>(), std::make_unique<engine::SystemWallClock>()),
      notifications_(&static_cast<DesktopNotificationScheduler&>(notifications())) {}

}  // namespace desktop
