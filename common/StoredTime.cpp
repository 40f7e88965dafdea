/*
 * Converts between clock instants, calendar dates and counts of 100 ns ticks, and keeps moments in
 * the key-value store as decimal text. Writing turns the moment into UTC ticks and ends in
 * formatUtcTicks; reading starts in storedUtcTicks, after which the local variants add the offset
 * the clock gives for that instant. The offset itself is not saved, so local time is worked out
 * anew at each read. No state is kept between calls: the clock and the store come in as arguments.
 */
#include "common/StoredTime.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <utility>

#include "engine/log.h"

namespace com::velut::tolvek {

namespace {

using TimePoint = engine::WallClock::TimePoint;

constexpr int64_t kTicksPerSecond = Ticks::period::den;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86'400;
// 719162 days, an exact division, which lets civil() move between this day count and the one
// chrono starts at 1970.
constexpr int64_t kUnixEpochDays = kUnixEpochTicks / kTicksPerDay;
constexpr uint64_t kLocalKindBit = uint64_t{1} << 63;
// Keeps bits 0-61, so both the kind bit and bit 62 drop out of a read value.
constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;

// Division rounding down, where plain / rounds toward zero: one tick before year 1 is floorDiv(-1,
// kTicksPerDay) = -1, the day before, not day 0. The divisor must not be zero.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Floors rather than truncates, so instants before 1970 also go to the earlier tick: -150 ns
// becomes -2 ticks, not -1.
int64_t utcTicksOf(TimePoint utc) {
    return kUnixEpochTicks + std::chrono::floor<Ticks>(utc.time_since_epoch()).count();
}

// The instant of UTC ticks, for asking the clock about offsets. A clock instant spans only a few
// centuries around 1970, so farther moments take the offset of the nearest one.
TimePoint instantOf(int64_t utcTicks) {
    // A clock coarser than a tick (microseconds in the browser) spans more ticks than an int64.
    using PerTick = std::ratio_divide<TimePoint::duration::period, Ticks::period>;
    // With a nanosecond clock PerTick is 1/100, so the second branch applies and the limit is
    // about 292 years of ticks. Without the clamp the cast back to clock units would overflow for
    // a date such as year 1.
    constexpr int64_t limit =
        PerTick::den == 1
            ? TimePoint::duration::max().count() / PerTick::num - 1
            : std::chrono::duration_cast<Ticks>(TimePoint::duration::max()).count() - 1;
    int64_t sinceEpoch = std::clamp(utcTicks - kUnixEpochTicks, -limit, limit);
    return TimePoint{std::chrono::duration_cast<TimePoint::duration>(Ticks{sinceEpoch})};
}

int64_t offsetTicksAt(int64_t utcTicks, const engine::WallClock& clock) {
    return std::chrono::duration_cast<Ticks>(clock.utcOffsetAt(instantOf(utcTicks))).count();
}

// The UTC ticks a stored text names, without the offset: none when it is no stored time.
std::optional<int64_t> storedUtcTicks(std::string_view text) {
    // from_chars takes no leading space or plus sign and reports overflow as an error. Comparing
    // end with the end of the text refuses trailing characters, and an empty text fails as well.
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // The masking goes through unsigned so the sign bit is treated as a plain bit. The result
    // cannot be negative, so one upper check is enough; it is needed because 62 bits reach about
    // 4.6e18, beyond the last tick of year 9999.
    auto utcTicks = static_cast<int64_t>(static_cast<uint64_t>(value) & kTicksMask);
    if (utcTicks > kMaxDateTimeTicks) return std::nullopt;
    return utcTicks;
}

// Takes the text by value because it may shorten it: beyond 40 characters the rest is cut, so a
// damaged value cannot flood the log.
void warnNoStoredTime(TimeKey key, std::string text) {
    constexpr size_t shown = 40;
    if (text.size() > shown) text = text.substr(0, shown) + "...";
    engine::logWarning("stored time \"" + std::string(key.text) + "\" holds \"" + text +
                       "\", which is not a stored time; it counts as absent");
}

// Setting bit 63 makes the number negative: the ticks of 1970-01-01, 621355968000000000, are
// written as "-8602016068854775808". Ticks outside the asserted range could spill into the bits
// that storedUtcTicks masks away.
std::string formatUtcTicks(int64_t utcTicks) {
    assert(utcTicks >= 0 && utcTicks <= kMaxDateTimeTicks);
    // Two's complement since C++20, so the cast keeps every bit.
    auto value = static_cast<int64_t>(static_cast<uint64_t>(utcTicks) | kLocalKindBit);
    return std::to_string(value);
}

}  // namespace

LocalDateTime LocalDateTime::now(const engine::WallClock& clock) {
    return fromUtc(clock.now(), clock);
}

LocalDateTime LocalDateTime::fromUtc(TimePoint utc, const engine::WallClock& clock) {
    auto offset = std::chrono::duration_cast<Ticks>(clock.utcOffsetAt(utc)).count();
    return {utcTicksOf(utc) + offset};
}

// The month must be 1-12. A day past the month's end runs on into the next month, as chrono counts
// on from the first: 31 April gives 1 May. Hours, minutes and seconds are simply added up, so hour
// 24 is midnight of the next day.
LocalDateTime LocalDateTime::fromCivil(const CivilDateTime& c) {
    using namespace std::chrono;
    sys_days day{year{c.year} / month{static_cast<unsigned>(c.month)} /
                 std::chrono::day{static_cast<unsigned>(c.day)}};
    int64_t seconds = int64_t{day.time_since_epoch().count()} * 86'400 + c.hour * 3'600 +
                      c.minute * 60 + c.second;
    return {kUnixEpochTicks + seconds * kTicksPerSecond};
}

UtcDateTime UtcDateTime::now(const engine::WallClock& clock) {
    return fromUtc(clock.now());
}

UtcDateTime UtcDateTime::fromUtc(TimePoint utc) {
    return {utcTicksOf(utc)};
}

CivilDateTime LocalDateTime::civil() const {
    using namespace std::chrono;
    // Flooring keeps the time of day within 0 to 86399 seconds even for negative ticks: tick -1 is
    // 23:59:59 of the day before. Fractions of a second are dropped.
    int64_t days = floorDiv(ticks, kTicksPerDay);
    int64_t secondsOfDay = (ticks - days * kTicksPerDay) / kTicksPerSecond;
    year_month_day ymd{sys_days{std::chrono::days{days - kUnixEpochDays}}};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(secondsOfDay / 3'600),
            static_cast<int>(secondsOfDay / 60 % 60),
            static_cast<int>(secondsOfDay % 60)};
}

double LocalDateTime::secondsSince(LocalDateTime earlier) const {
    return static_cast<double>(ticks - earlier.ticks) / kTicksPerSecond;
}

// Rounds to the nearest tick, so a product that lands just below a whole tick in floating point
// does not lose one.
LocalDateTime LocalDateTime::plusSeconds(double seconds) const {
    return {ticks + std::llround(seconds * kTicksPerSecond)};
}

int64_t wholeMinutes(Ticks span) {
    return span.count() / (60 * kTicksPerSecond);
}

// The remainder keeps the sign of the span: -61 seconds gives -1 here and -1 from wholeMinutes.
int secondsOfMinute(Ticks span) {
    return static_cast<int>(span.count() / kTicksPerSecond % 60);
}

std::string formatStoredTime(TimePoint utc) {
    return formatUtcTicks(utcTicksOf(utc));
}

std::string formatStoredTime(LocalDateTime local, const engine::WallClock& clock) {
    // The offset belongs to the UTC instant, which is not known yet: guess it from the local
    // ticks, then take the offset in force at the guessed instant.
    int64_t guess = local.ticks - offsetTicksAt(local.ticks, clock);
    // The second lookup matters near a change of offset. Say the offset goes from +1 h to +2 h at
    // 01:00 UTC: local 01:30 is first looked up as 01:30 UTC and gets +2 h, a guess of 23:30 UTC;
    // there the offset is +1 h, which gives the right 00:30 UTC.
    int64_t utcTicks = local.ticks - offsetTicksAt(guess, clock);
    // The offset can push a local moment near either end of the calendar out of range, and
    // formatUtcTicks asserts that range.
    return formatUtcTicks(std::clamp<int64_t>(utcTicks, 0, kMaxDateTimeTicks));
}

std::optional<LocalDateTime> parseStoredTime(std::string_view text,
                                             const engine::WallClock& clock) {
    auto utcTicks = storedUtcTicks(text);
    if (!utcTicks) return std::nullopt;
    int64_t localTicks = *utcTicks + offsetTicksAt(*utcTicks, clock);
    // A valid UTC moment can still leave the calendar as local time: 23:30 on 9999-12-31 with an
    // offset of +1 h yields none here, while parseStoredUtc accepts the same text.
    if (localTicks < 0 || localTicks > kMaxDateTimeTicks) return std::nullopt;
    return LocalDateTime{localTicks};
}

std::optional<UtcDateTime> parseStoredUtc(std::string_view text) {
    auto utcTicks = storedUtcTicks(text);
    if (!utcTicks) return std::nullopt;
    return UtcDateTime{*utcTicks};
}

std::optional<LocalDateTime> readStoredTime(const engine::KeyValueStore& store, TimeKey key,
                                            const engine::WallClock& clock) {
    if (!store.hasKey(key.text)) return std::nullopt;
    std::string text = store.getString(key.text);
    auto moment = parseStoredTime(text, clock);
    // An absent key returns earlier without a warning. The text may be moved away because the
    // parsed moment holds just a number, no view into it.
    if (!moment) warnNoStoredTime(key, std::move(text));
    return moment;
}

std::optional<UtcDateTime> readStoredUtc(const engine::KeyValueStore& store, TimeKey key) {
    if (!store.hasKey(key.text)) return std::nullopt;
    std::string text = store.getString(key.text);
    auto moment = parseStoredUtc(text);
    if (!moment) warnNoStoredTime(key, std::move(text));
    return moment;
}

LocalDateTime storeTimeNow(engine::KeyValueStore& store, TimeKey key,
                           const engine::WallClock& clock) {
    // One clock reading serves both the text and the result; a second reading could return a
    // moment other than the stored one.
    TimePoint utc = clock.now();
    store.setString(key.text, formatStoredTime(utc));
    return LocalDateTime::fromUtc(utc, clock);
}

UtcDateTime storeUtcNow(engine::KeyValueStore& store, TimeKey key, const engine::WallClock& clock) {
    TimePoint utc = clock.now();
    store.setString(key.text, formatStoredTime(utc));
    return UtcDateTime::fromUtc(utc);
}

}  // namespace com::velut::tolvek
