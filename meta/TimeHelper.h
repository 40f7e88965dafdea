#pragma once
// Conversions between Unix time stamps (seconds since 1970-01-01 00:00:00 UTC) and date-times
// (the clock value in 100 ns ticks since 0001-01-01 00:00:00, as in common/StoredTime.h).
#include <optional>

#include "common/StoredTime.h"

namespace com::velut::tolvek::Utils {

namespace TimeHelper {

// 1970-01-01 00:00:00 UTC plus the seconds, as a UTC clock value; none (logged) for seconds that
// are not a number or name no moment between 0001-01-01 and 9999-12-31.
std::optional<LocalDateTime> UnixTimeStampToDateTime(double unixTimeStamp);
// Seconds from 1970-01-01 00:00:00 to the clock value, read as UTC with no time-zone conversion.
double DateTimeToUnixTimeStamp(LocalDateTime dt);

}  // namespace TimeHelper

}  // namespace com::velut::tolvek::Utils
