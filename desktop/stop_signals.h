#pragma once
// Ctrl-C (SIGINT) and SIGTERM end the command's long runs cleanly: the handler only records a stop
// request (engine/stop_request.h), which the loops check between frames. SDL is told to keep its
// own handlers out (they would turn the signal into a quit event that only a window reads). Each
// handler resets itself once it has run, so a second signal ends the process at once should the
// clean stop hang.
namespace desktop {

void installStopSignals();

// What the process returns after a stop requested by a signal: 128 + the signal number, as a shell
// reports a process the signal ended.
int stoppedExitCode(int signalNumber);

}  // namespace desktop
