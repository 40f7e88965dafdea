#pragma once
// Ctrl-C (SIGINT), SIGTERM, SIGHUP (the terminal closed) and SIGXFSZ (a file reached the size
// limit, `ulimit -f`) end the command's long runs cleanly: the handler only records a stop request
// (engine/stop_request.h), which the loops check between frames. SDL is told to keep its own
// handlers out (they would turn the signal into a quit event that only a window reads). Each
// handler but SIGXFSZ's resets itself once it has run, so a second signal ends the process at once
// should the clean stop hang; SIGXFSZ stays caught, so that each later write past the limit fails
// with an error the writer reports instead of killing the process before the store is saved.
#include <string>

namespace desktop {

void installStopSignals();

// What the process returns after a stop requested by a signal: 128 + the signal number, as a shell
// reports a process the signal ended.
int stoppedExitCode(int signalNumber);

// The line the command prints as it stops for that signal, saying why.
std::string stoppedBecause(int signalNumber);

}  // namespace desktop
