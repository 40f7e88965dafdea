#pragma once
// A request, from outside the frame loop, to end a long run early (Ctrl-C or SIGTERM in the
// desktop command). A signal handler only records it; every long-running loop checks it between
// frames and ends as if its run were over, so the store is saved and files are closed.
namespace engine {

// Async-signal-safe: one lock-free atomic store. `reason` is the signal number (any value > 0).
void requestStop(int reason) noexcept;
bool stopRequested() noexcept;
// The reason of the first request since the last clear; 0 when none was made.
int stopReason() noexcept;
void clearStopRequest() noexcept;

}  // namespace engine
