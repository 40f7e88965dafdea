#include "engine/clock.h"

#include <ctime>

namespace engine {

WallClock::TimePoint SystemWallClock::now() const {
    return std::chrono::system_clock::now();
}

std::chrono::seconds SystemWallClock::utcOffsetAt(TimePoint instant) const {
    // This libstdc++ has no time-zone database; the C library's tm_gmtoff knows the local rules.
    std::time_t t = std::chrono::system_clock::to_time_t(instant);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::chrono::seconds{0};
    return std::chrono::seconds{local.tm_gmtoff};
}

}  // namespace engine
