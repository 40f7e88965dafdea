/*
 * Routes four signals through one handler that passes the signal number on as an engine stop
 * request, and turns that number into the exit code and message for the end of the run.
 */
#include "desktop/stop_signals.h"

#include <SDL2/SDL_hints.h>

#include <csignal>

#include "engine/stop_request.h"

namespace desktop {

namespace {

void onStopSignal(int signalNumber) {
    engine::requestStop(signalNumber);
}

void catchSignal(int signalNumber, bool once) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a write to the store or the terminal is not cut short by Ctrl-C.
    action.sa_flags = SA_RESTART | (once ? SA_RESETHAND : 0);
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void installStopSignals() {
    // SDL reads this hint when its event handling starts, so this must run before SDL is
    // initialised.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) catchSignal(signalNumber, true);
    catchSignal(SIGXFSZ, false);
}

int stoppedExitCode(int signalNumber) {
    // SIGINT is 2 and gives 130; SIGTERM is 15 and gives 143.
    return 128 + signalNumber;
}

std::string stoppedBecause(int signalNumber) {
    switch (signalNumber) {
        case SIGINT:
            return "stopped by SIGINT (Ctrl-C)";
        case SIGTERM:
            return "stopped by SIGTERM";
        case SIGHUP:
            return "stopped by SIGHUP (its terminal closed)";
        case SIGXFSZ:
            return "stopped by SIGXFSZ: a file it writes reached the size limit (ulimit -f)";
        default:
            return "stopped by signal " + std::to_string(signalNumber);
    }
}

}  // namespace desktop
