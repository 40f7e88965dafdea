/*
 * Checks how a moment is kept in the store as decimal text and read back. The text is a count of
 * 100-nanosecond ticks in UTC since the start of year 1, written with bit 63 set. Parsing masks
 * the two top bits and, for local time, adds the offset the clock gives for that instant; the UTC
 * functions read without a clock. Storing and reading by key go through the same format, and a
 * text that cannot be read counts as absent. The tests steer all this through fake clocks, often
 * changing one between the write and the read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "common/StoredTime.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/store.h"

namespace tolvek = com::velut::tolvek;
using namespace std::chrono_literals;
using engine::FakeWallClock;
using engine::WallClock;
using tolvek::CivilDateTime;
using tolvek::LocalDateTime;
using tolvek::Ticks;

namespace {

WallClock::TimePoint utcAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    using namespace std::chrono;
    return sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s};
}

FakeWallClock clockAt(WallClock::TimePoint utc, std::chrono::seconds offset) {
    FakeWallClock clock;
    clock.current = utc;
    clock.offset = offset;
    return clock;
}

// Summer time from 2024-03-31 01:00 UTC: +1 h before, +2 h from then on.
class SwitchingClock final : public WallClock {
  public:
    TimePoint current{};
    TimePoint now() const override { return current; }
    // The offset depends on the instant asked about and not on `current`, which lets a test catch
    // a reader that uses today's offset for an old stamp.
    std::chrono::seconds utcOffsetAt(TimePoint instant) const override {
        return instant < utcAt(2024, 3, 31, 1) ? 1h : 2h;
    }
};

void expectCivil(LocalDateTime t, CivilDateTime c) {
    // Comparing the fields as vectors makes a failure print all six numbers of both sides.
    CivilDateTime got = t.civil();
    EXPECT_EQ(std::vector<int>({got.year, got.month, got.day, got.hour, got.minute, got.second}),
              std::vector<int>({c.year, c.month, c.day, c.hour, c.minute, c.second}));
}

TEST(StoredTime, KnownValues) {
    // 1970-01-01 00:00:00 UTC is tick 621355968000000000; bit 63 makes the value negative.
    EXPECT_EQ(tolvek::formatStoredTime(WallClock::TimePoint{}), "-8602016068854775808");
    // 1704067200 seconds after the epoch gives tick 638396640000000000; subtracting 2^63 gives
    // this text.
    EXPECT_EQ(tolvek::formatStoredTime(utcAt(2024, 1, 1)), "-8584975396854775808");

    FakeWallClock utc;
    auto epoch = tolvek::parseStoredTime("-8602016068854775808", utc);
    ASSERT_TRUE(epoch);
    EXPECT_EQ(epoch->ticks, tolvek::kUnixEpochTicks);
    expectCivil(*epoch, {1970, 1, 1, 0, 0, 0});

    auto first = tolvek::parseStoredTime("-9223372036854775808", utc);  // tick 0
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ticks, 0);
    expectCivil(*first, {1, 1, 1, 0, 0, 0});
}

TEST(StoredTime, RoundTripsWithBit63Set) {
    // The first instant carries 1234567 ns, or 12345.67 ticks, so it also tests the rounding down
    // to 12345. The others cover an offset with a half hour, the first second beyond signed 32-bit
    // time, and the epoch itself under a large offset.
    const std::pair<WallClock::TimePoint, std::chrono::seconds> cases[] = {
        {utcAt(2024, 6, 1, 12, 30, 15) + 1234567ns, 2h},
        {utcAt(1999, 12, 31, 23, 59, 59), -5h - 30min},
        {utcAt(2038, 1, 19, 3, 14, 8), 0s},
        {WallClock::TimePoint{}, 14h},
    };
    for (const auto& [instant, offset] : cases) {
        FakeWallClock clock = clockAt(instant, offset);
        engine::MemoryStore store;
        LocalDateTime written = tolvek::storeTimeNow(store, tolvek::StoredKeys::timeSet, clock);
        std::string text = store.getString("timeSet");
        SCOPED_TRACE(text);

        int64_t value = std::stoll(text);
        EXPECT_EQ(text[0], '-');
        EXPECT_LT(value, 0);                                // bit 63
        // The two top bits must read as binary 10. The last tick of year 9999 is still below 2^62,
        // so a valid time leaves bit 62 free.
        EXPECT_EQ(static_cast<uint64_t>(value) >> 62, 2u);  // bit 62 clear

        EXPECT_EQ(written, LocalDateTime::fromUtc(instant, clock));
        // Local ticks are the instant plus the offset, floored to whole ticks and counted from
        // year 1.
        EXPECT_EQ(written.ticks,
                  tolvek::kUnixEpochTicks +
                      std::chrono::floor<Ticks>(instant.time_since_epoch() + offset).count());
        EXPECT_EQ(tolvek::parseStoredTime(text, clock), written);
        EXPECT_EQ(tolvek::readStoredTime(store, tolvek::StoredKeys::timeSet, clock), written);
        EXPECT_EQ(tolvek::formatStoredTime(written, clock), text);  // from local time too
    }
}

TEST(StoredTime, ReadInAnotherZoneShowsTheSameMomentInNewLocalTime) {
    const auto instant = utcAt(2024, 3, 10, 12, 0, 0);
    std::string text =
        tolvek::formatStoredTime(LocalDateTime::now(clockAt(instant, 2h)), clockAt(instant, 2h));
    expectCivil(*tolvek::parseStoredTime(text, clockAt(instant, 2h)), {2024, 3, 10, 14, 0, 0});

    // The clock now stands at 17:00 UTC, 12:00 local. The stamp of 12:00 UTC reads as 07:00 there,
    // so the difference is still the 5 hours that really passed.
    FakeWallClock elsewhere = clockAt(instant + 5h, -5h);  // flown west, read later
    auto read = tolvek::parseStoredTime(text, elsewhere);
    ASSERT_TRUE(read);
    expectCivil(*read, {2024, 3, 10, 7, 0, 0});
    EXPECT_EQ(LocalDateTime::now(elsewhere) - *read, Ticks{5h});
}

TEST(StoredTime, ReadingUsesTheOffsetInForceAtThatInstant) {
    SwitchingClock clock;
    clock.current = utcAt(2024, 3, 30, 12);  // winter: +1 h
    engine::MemoryStore store;
    LocalDateTime written = tolvek::storeTimeNow(store, tolvek::StoredKeys::timeSet2, clock);
    expectCivil(written, {2024, 3, 30, 13, 0, 0});

    // With the offset of now, the stamp would read 14:00 instead of the 13:00 that was written.
    // Formatting it again must also take off the winter hour to give the same text.
    clock.current = utcAt(2024, 4, 2, 12);  // summer: +2 h now, but not for the stamp
    auto read = tolvek::readStoredTime(store, tolvek::StoredKeys::timeSet2, clock);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, written);
    EXPECT_EQ(tolvek::formatStoredTime(*read, clock), store.getString("timeSet2"));
}

TEST(StoredTime, ReadingMasksBits62And63) {
    FakeWallClock utc;
    // The third text is the epoch's tick plus 2^62 minus 2^63. All three must come down to the
    // same low 62 bits.
    const char* texts[] = {
        "-8602016068854775808",  // bits 63
        "621355968000000000",    // neither
        "-3990330050427387904",  // bits 63 and 62
    };
    for (const char* text : texts)
        EXPECT_EQ(tolvek::parseStoredTime(text, utc)->ticks, tolvek::kUnixEpochTicks) << text;
}

TEST(StoredTime, TextsThatAreNoStoredTimeCountAsAbsent) {
    // The offset matters for the last text: its tick is still in range as UTC, and the three hours
    // carry it past year 9999. The texts with a space at either end must be refused too, though
    // the C number functions skip leading blanks.
    FakeWallClock clock = clockAt(utcAt(2024, 1, 1), 3h);
    const char* texts[] = {
        "",
        "abc",
        "-",
        "12a",
        " -8602016068854775808",
        "-8602016068854775808 ",
        "1.5e3",
        "-9223372036854775809",  // below the 64-bit range
        "9223372036854775808",   // above it
        "-6067993060854775808",  // tick after 9999-12-31
        "3155378975999999999",   // 9999-12-31 23:59:59.9999999 UTC, past the end in local time
    };
    for (const char* text : texts)
        EXPECT_EQ(tolvek::parseStoredTime(text, clock), std::nullopt) << '"' << text << '"';
}

TEST(StoredTime, AbsentOrUnreadableKeysStartAfresh) {
    std::vector<std::string> logs;
    // The sink holds a reference to `logs`, so it is taken off before the ASSERT below, which
    // could leave the test early.
    engine::setLogSink([&](engine::LogLevel, std::string_view line) { logs.emplace_back(line); });
    FakeWallClock clock;
    engine::MemoryStore store;

    // A key that was never written is normal and logs nothing; an unreadable text or a value of
    // the wrong kind logs one line per read.
    EXPECT_EQ(tolvek::readStoredTime(store, tolvek::StoredKeys::timeSet, clock), std::nullopt);
    EXPECT_TRUE(logs.empty());

    store.setString("timeSet", "soon");
    store.setInt("timeSet2", 5);  // wrong kind
    EXPECT_EQ(tolvek::readStoredTime(store, tolvek::StoredKeys::timeSet, clock), std::nullopt);
    EXPECT_EQ(tolvek::readStoredTime(store, tolvek::StoredKeys::timeSet2, clock), std::nullopt);
    engine::setLogSink({});
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_THAT(logs[0], testing::HasSubstr("\"timeSet\" holds \"soon\""));
}

TEST(LocalDateTime, ElapsedTimeAsTheTimersCountIt) {
    FakeWallClock clock = clockAt(utcAt(2024, 5, 1, 8), 2h);
    LocalDateTime stamp = LocalDateTime::now(clock);
    struct Case {
        std::chrono::nanoseconds later;
        int64_t minutes;
        int seconds;
    };
    // Minutes and seconds are cut toward zero, so both parts of a negative gap are negative or
    // zero: -30 s gives 0 and -30, not -1 and 30. 9 min 59.999 s stays at 9 and 59.
    const Case cases[] = {
        {3min + 20s, 3, 20},    {9min + 59s + 999ms, 9, 59}, {25min, 25, 0}, {3h + 1s, 180, 1},
        {-30s, 0, -30},  // clock set back
        {-10min - 5s, -10, -5},
    };
    for (const auto& c : cases) {
        clock.current = utcAt(2024, 5, 1, 8) + c.later;
        Ticks gap = LocalDateTime::now(clock) - stamp;
        EXPECT_EQ(tolvek::wholeMinutes(gap), c.minutes) << c.later.count();
        EXPECT_EQ(tolvek::secondsOfMinute(gap), c.seconds) << c.later.count();
        EXPECT_DOUBLE_EQ(LocalDateTime::now(clock).secondsSince(stamp),
                         std::chrono::duration<double>(c.later).count());
    }
    EXPECT_EQ(stamp.plusSeconds(12 * 3600.0), stamp + Ticks{12h});
    // Half a second is 5,000,000 ticks, and a negative amount moves the time back.
    EXPECT_EQ(stamp.plusSeconds(-0.5).ticks, stamp.ticks - 5'000'000);
}

TEST(LocalDateTime, CalendarParts) {
    // The edges of the calendar: the first and last seconds, the second before the epoch, a leap
    // day, and 1 March of 2100, which has no 29 February.
    const CivilDateTime dates[] = {
        {1, 1, 1, 0, 0, 0},    {1969, 12, 31, 23, 59, 59}, {2024, 2, 29, 23, 59, 59},
        {2100, 3, 1, 0, 0, 1}, {9999, 12, 31, 23, 59, 59},
    };
    for (const auto& d : dates) expectCivil(LocalDateTime::fromCivil(d), d);
    EXPECT_EQ(LocalDateTime::fromCivil({1970, 1, 1, 0, 0, 0}).ticks, tolvek::kUnixEpochTicks);
    EXPECT_EQ(LocalDateTime::fromCivil({2024, 5, 10, 9, 0, 0}).dayOfMonth(), 10);
}

}  // namespace

// The waits read the same text as UTC: one moment, whatever offset the clock has since taken.
TEST(StoredTime, TheSameTextReadsAsOneUtcMoment) {
    const char* texts[] = {"-8602016068854775808", "-8584975396854775808", "621355968000000000",
                           "-3990330050427387904"};
    for (const char* text : texts) {
        auto utc = tolvek::parseStoredUtc(text);
        ASSERT_TRUE(utc) << text;
        for (auto offset : {-5h, 0h, 2h}) {
            FakeWallClock clock = clockAt(utcAt(2024, 1, 1), offset);
            auto local = tolvek::parseStoredTime(text, clock);
            ASSERT_TRUE(local) << text;
            // Both values are counts from the same origin, so they differ by exactly the offset:
            // 72,000,000,000 ticks for 2 h.
            EXPECT_EQ(local->ticks - utc->ticks, Ticks{offset}.count()) << text;
        }
    }
    EXPECT_EQ(tolvek::parseStoredUtc("soon"), std::nullopt);
    EXPECT_EQ(tolvek::parseStoredUtc("-6067993060854775808"), std::nullopt);  // after 9999

    FakeWallClock clock = clockAt(utcAt(2024, 3, 10), 1h);
    engine::MemoryStore store;
    tolvek::UtcDateTime written = tolvek::storeUtcNow(store, tolvek::StoredKeys::timeSet2, clock);
    EXPECT_EQ(store.getString("timeSet2"), tolvek::formatStoredTime(utcAt(2024, 3, 10)));
    // Reading as UTC takes no clock, so the changed offset cannot move the moment.
    clock.offset = -7h;
    EXPECT_EQ(tolvek::readStoredUtc(store, tolvek::StoredKeys::timeSet2), written);
}
