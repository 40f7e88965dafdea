#include "desktop/platform_desktop.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "engine/log.h"

namespace desktop {

void DesktopVibrator::vibrate(int milliseconds) {
    engine::logInfo("vibrate " + std::to_string(milliseconds) + " ms");
}

void DesktopVibrator::vibrate() {
    engine::logInfo("vibrate");
}

void DesktopNotificationScheduler::schedule(double delaySeconds, const std::string& title,
                                            const std::string& message, engine::Color,
                                            const std::string&) {
    engine::logInfo("notification in " + std::to_string(delaySeconds) + " s: " + title + " |" +
                    message + "|");
    pending_.push_back({delaySeconds, title, message});
}

void DesktopNotificationScheduler::cancelAll() {
    if (!pending_.empty()) {
        engine::logInfo("notifications cancelled: " + std::to_string(pending_.size()));
    }
    pending_.clear();
}

void DesktopAppServices::openUrl(const std::string& url) {
    if (!engine::isOpenableUrl(url)) {
        engine::logWarning(
            "refused to open an address that is not a plain http, https or "
            "market address");
        return;
    }
    // Built before forking: the child only calls exec and _exit.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    // Fork twice so the opener is adopted by init and never left as our zombie.
    const pid_t child = fork();
    if (child < 0) {
        engine::logWarning("could not start xdg-open");
        return;
    }
    if (child == 0) {
        const pid_t opener = fork();
        if (opener == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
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
