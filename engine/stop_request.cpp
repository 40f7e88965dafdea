/*
 * Keeps one process-wide atomic in which 0 means no request.
 */
#include "engine/stop_request.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> reason{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the stop request is set from signal handlers");
}  // namespace

void requestStop(int r) noexcept {
    int none = 0;
    // Only a swap from 0 succeeds: after 2, a 15 changes nothing. Zero or less becomes 1.
    reason.compare_exchange_strong(none, r > 0 ? r : 1);
}

bool stopRequested() noexcept {
    return reason.load() != 0;
}

int stopReason() noexcept {
    return reason.load();
}

void clearStopRequest() noexcept {
    reason.store(0);
}

}  // namespace engine
