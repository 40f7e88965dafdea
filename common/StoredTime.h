#pragma once
// Local date-times and the stored time text of the timer keys ("timeSet", "timeSet2").
//
// The text is the decimal form of a signed 64-bit integer: bits 0-61 are the moment in UTC as
// 100 ns ticks since 0001-01-01 00:00:00, bit 62 is 0 and bit 63 is 1 (the value came from local
// time), so the text begins with "-". Reading converts the UTC moment to the local time in force
// at that instant, so a text written in one time zone reads as the same moment in another.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/StoredKeys.h"
#include "engine/clock.h"
#include "engine/store.h"

namespace com::velut::tolvek {

// The unit of stored times: 100 nanoseconds.
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

// Ticks from 0001-01-01 00:00:00 to 1970-01-01 00:00:00.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// The last tick of 9999-12-31, the latest moment a stored time may name.
inline constexpr int64_t kMaxDateTimeTicks = 3'155'378'975'999'999'999;

struct CivilDateTime {
    int year = 1;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A moment of the device's local wall clock, in ticks since 0001-01-01 00:00:00 local.
struct LocalDateTime {
    int64_t ticks = 0;

    static LocalDateTime now(const engine::WallClock& clock);
    static LocalDateTime fromUtc(engine::WallClock::TimePoint utc, const engine::WallClock& clock);
    static LocalDateTime fromCivil(const CivilDateTime& civil);

    CivilDateTime civil() const;
    int dayOfMonth() const { return civil().day; }

    // From `earlier` to this moment; negative when the clock was set back before `earlier`.
    Ticks operator-(LocalDateTime earlier) const { return Ticks{ticks - earlier.ticks}; }
    LocalDateTime operator+(Ticks span) const { return {ticks + span.count()}; }
    double secondsSince(LocalDateTime earlier) const;
    LocalDateTime plusSeconds(double seconds) const;

    auto operator<=>(const LocalDateTime&) const = default;
};

// A moment in UTC, in ticks since 0001-01-01 00:00:00 UTC. Waits are measured between these, so
// a change of the clock's offset (daylight saving, another time zone) is no time passing.
struct UtcDateTime {
    int64_t ticks = 0;

    static UtcDateTime now(const engine::WallClock& clock);
    static UtcDateTime fromUtc(engine::WallClock::TimePoint utc);

    // From `earlier` to this moment; negative when the clock was set back before `earlier`.
    Ticks operator-(UtcDateTime earlier) const { return Ticks{ticks - earlier.ticks}; }

    auto operator<=>(const UtcDateTime&) const = default;
};

// Parts of an elapsed time, each truncated toward zero (as a countdown shows them): 9 min 59.9 s
// has 9 whole minutes and 59 seconds of the minute; hours and days count in the minutes.
int64_t wholeMinutes(Ticks span);
int secondsOfMinute(Ticks span);

// The stored text of a UTC moment.
std::string formatStoredTime(engine::WallClock::TimePoint utc);
// The stored text of a local moment, converted to UTC with the offset in force then.
std::string formatStoredTime(LocalDateTime local, const engine::WallClock& clock);
// The local moment a stored text names; none when the text is not a 64-bit decimal integer or
// names no moment between 0001-01-01 and 9999-12-31.
std::optional<LocalDateTime> parseStoredTime(std::string_view text, const engine::WallClock& clock);

// The UTC moment a stored text names; none as for parseStoredTime.
std::optional<UtcDateTime> parseStoredUtc(std::string_view text);

// The timers' reads and writes. Reading yields none when the key is absent or its text is not a
// stored time (logged: the timer then starts afresh). Storing writes the current time and
// returns it as local time.
std::optional<LocalDateTime> readStoredTime(const engine::KeyValueStore& store, TimeKey key,
                                            const engine::WallClock& clock);
LocalDateTime storeTimeNow(engine::KeyValueStore& store, TimeKey key,
                           const engine::WallClock& clock);
// The same reads and writes as UTC moments, for measuring waits.
std::optional<UtcDateTime> readStoredUtc(const engine::KeyValueStore& store, TimeKey key);
UtcDateTime storeUtcNow(engine::KeyValueStore& store, TimeKey key, const engine::WallClock& clock);

}  // namespace com::velut::tolvek
