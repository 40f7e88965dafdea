#include "meta/TimeHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/log.h"

namespace com::velut::tolvek::Utils::TimeHelper {

namespace {
constexpr double kTicksPerSecond = 10'000'000.0;
}

std::optional<LocalDateTime> UnixTimeStampToDateTime(double unixTimeStamp) {
    // The seconds from 0001-01-01 and to the end of 9999-12-31 are whole, so exact as doubles.
    constexpr double kEarliest = -static_cast<double>(kUnixEpochTicks / 10'000'000);
    constexpr double kEnd =
        static_cast<double>((kMaxDateTimeTicks + 1 - kUnixEpochTicks) / 10'000'000);
    if (!(unixTimeStamp >= kEarliest && unixTimeStamp < kEnd)) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", unixTimeStamp);
        engine::logWarning(std::string("time stamp ") + shown +
                           " names no date between the years 1 and 9999");
        return std::nullopt;
    }
    // Rounding to ticks may step just past the last one.
    return LocalDateTime{std::clamp<int64_t>(
        kUnixEpochTicks + std::llround(unixTimeStamp * kTicksPerSecond), 0, kMaxDateTimeTicks)};
}

double DateTimeToUnixTimeStamp(LocalDateTime dt) {
    return static_cast<double>(dt.ticks - kUnixEpochTicks) / kTicksPerSecond;
}

}  // namespace com::velut::tolvek::Utils::TimeHelper
