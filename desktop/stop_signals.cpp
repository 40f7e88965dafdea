#include "desktop/stop_signals.h"

#include <SDL2/SDL_hints.h>

#include <csignal>

#include "engine/stop_request.h"

namespace desktop {

namespace {

void onStopSignal(int signalNumber) {
    engine::requestStop(signalNumber);
}

}  // namespace

void installStopSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a write to the store or the terminal is not cut short by Ctrl-C.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stoppedExitCode(int signalNumber) {
    return 128 + signalNumber;
}

}  // namespace desktop
