/*
 * Checks calendar arithmetic, time spans, conversion between local time and UTC, and the binary
 * and text forms of a date. Tests built on ClockTest swap the process-wide current clock for a
 * fake, so the zone and the present moment that DateTime reads are set by the test. Their expected
 * values are worked out in ticks of 100 nanoseconds, 10,000 to the millisecond. The last test uses
 * the real system clock and compares its zone with the C library.
 */
#include "engine/time/date_time.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "engine/base/exceptions.h"
#include "engine/time/clock.h"
#include "tests/support/fake_clock.h"

namespace engine {
namespace {

constexpr int64_t H = TimeSpan::TicksPerHour;

// Installs a fake clock for the test and restores the system clock after.
class ClockTest : public testing::Test {
protected:
    void SetUp() override { Clock::SetCurrent(clock); }
    void TearDown() override { Clock::SetCurrent(nullptr); }
    // UTC+1 with summer time (+2) from 2024-03-31 01:00 UTC to 2024-10-27 01:00 UTC.
    void UseSummerZone() {
        // The first argument is the offset before any change; each pair then gives a UTC instant
        // in ticks and the offset that holds from it on.
        clock->SetZone(TimeSpan(1, 0, 0), {{DateTime(2024, 3, 31, 1, 0, 0).Ticks(), TimeSpan(2, 0, 0)},
                                           {DateTime(2024, 10, 27, 1, 0, 0).Ticks(), TimeSpan(1, 0, 0)}});
    }
    // The test framework builds a new fixture for each test, so zones, steps and freezes do not
    // carry over from one test to the next.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
};

TEST(DateTimeCalendar, ComponentsAndArithmetic) {
    DateTime d(2024, 2, 29, 13, 45, 30, 123);
    EXPECT_EQ(d.Year(), 2024);
    EXPECT_EQ(d.Month(), 2);
    EXPECT_EQ(d.Day(), 29);
    EXPECT_EQ(d.Hour(), 13);
    EXPECT_EQ(d.Minute(), 45);
    EXPECT_EQ(d.Second(), 30);
    EXPECT_EQ(d.Millisecond(), 123);
    // 31 days of January plus 29 of February make 60.
    EXPECT_EQ(d.DayOfYear(), 60);
    EXPECT_EQ(DateTime(2024, 1, 1).DayOfWeek(), DayOfWeek::Monday);
    EXPECT_EQ(DateTime(2023, 12, 31).DayOfWeek(), DayOfWeek::Sunday);
    EXPECT_EQ(d.Date(), DateTime(2024, 2, 29));
    EXPECT_EQ(d.TimeOfDay(), TimeSpan(0, 13, 45, 30, 123));
    // A day that the target month lacks is pulled back to that month's last day: 31 January
    // becomes 29 February, and 29 February becomes 28 February in a common year.
    EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    EXPECT_EQ(DateTime(2024, 12, 31, 23, 0, 0).AddHours(2), DateTime(2025, 1, 1, 1, 0, 0));
    EXPECT_EQ((DateTime(2024, 3, 1) - DateTime(2024, 2, 1)).TotalDays(), 29.0);
    // 999 ms is 9,990,000 ticks; adding 9,999 gives 9,999,999, the last tick of the last second.
    // One more tick must throw, as checked below.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).AddTicks(9999), DateTime::MaxValue());
    EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
    EXPECT_EQ(DateTime(2024, 1, 1).Ticks(), 638396640000000000);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);

    // Parts out of range are rejected and not carried over: 29 February 2023 does not become 1
    // March, and hour 24 does not become the next midnight.
    EXPECT_THROW(DateTime(2023, 2, 29), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime::MaxValue().AddTicks(1), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime::MinValue().AddDays(-1), ArgumentOutOfRangeException);
}

TEST(DateTimeCalendar, CalendarMatchesDayCountThroughCenturies) {
    // Walk day by day across leap rules (1900 no, 2000 yes) and check the fields.
    DateTime d(1899, 12, 31);
    int y = 1899, m = 12, day = 31;
    // 366 * 102 is 37,332 days, which takes the walk from the end of 1899 into March 2002, past
    // both century years.
    for (int i = 0; i < 366 * 102; ++i) {
        d = d.AddDays(1);
        // The expected date is counted by hand, with DaysInMonth as its only help, so the loop
        // also checks that DaysInMonth agrees with AddDays and the field getters.
        if (++day > DateTime::DaysInMonth(y, m)) {
            day = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
        ASSERT_EQ(d.Year(), y);
        ASSERT_EQ(d.Month(), m);
        ASSERT_EQ(d.Day(), day);
    }
}

TEST(TimeSpanTest, ComponentsAndText) {
    TimeSpan s(1, 2, 3, 4, 5);
    EXPECT_EQ(s.Days(), 1);
    EXPECT_EQ(s.Hours(), 2);
    EXPECT_EQ(s.Minutes(), 3);
    EXPECT_EQ(s.Seconds(), 4);
    EXPECT_EQ(s.Milliseconds(), 5);
    EXPECT_DOUBLE_EQ(TimeSpan::FromMinutes(90).TotalHours(), 1.5);
    // The fraction has seven digits, one per tick place: 5 ms is 50,000 ticks, printed as 0050000.
    EXPECT_EQ(s.ToString(), "1.02:03:04.0050000");
    EXPECT_EQ((-TimeSpan(0, 30, 0)).ToString(), "-00:30:00");
    EXPECT_EQ(TimeSpan::FromSeconds(1.5) + TimeSpan::FromMilliseconds(500), TimeSpan(0, 0, 2));
    // Results outside the 64-bit tick range must throw and not wrap. INT64_MIN is the special case
    // for negation, since its positive counterpart does not fit.
    EXPECT_THROW(TimeSpan::FromDays(1e300), OverflowException);
    EXPECT_THROW(TimeSpan(INT64_MAX) + TimeSpan(1), OverflowException);
    EXPECT_THROW(-TimeSpan(INT64_MIN), OverflowException);
    EXPECT_EQ(TimeSpan(0, 0, 10) * 1.5, TimeSpan(0, 0, 15));
}

TEST_F(ClockTest, ToBinaryVectors) {
    const DateTime utc(2024, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    struct Case {
        TimeSpan offset;
        DateTime date;
        int64_t binary;
    };
    // The top two bits carry the kind: bit 63 for local, bit 62 for UTC, neither for unset. A
    // local date stores its UTC ticks, so midnight at +0 and 03:00 at +3 give the same number,
    // 638396640000000000 - 2^63.
    const Case cases[] = {
        {TimeSpan(), DateTime(2024, 1, 1, 0, 0, 0, DateTimeKind::Local), -8584975396854775808LL},
        {TimeSpan(3, 0, 0), DateTime(2024, 1, 1, 3, 0, 0, DateTimeKind::Local), -8584975396854775808LL},
        {TimeSpan(), utc, 638396640000000000LL | (1LL << 62)},
        {TimeSpan(), DateTime(2024, 1, 1), 638396640000000000LL},
        {TimeSpan(), DateTime::MaxValue().WithKind(DateTimeKind::Utc), DateTime::MaxTicks | (1LL << 62)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.ToRoundTrip());
        clock->SetZone(c.offset);
        EXPECT_EQ(c.date.ToBinary(), c.binary);
        DateTime back = DateTime::FromBinary(c.binary);
        EXPECT_EQ(back, c.date);
        // The kind needs its own check, because dates of different kinds with equal ticks compare
        // as equal.
        EXPECT_EQ(back.Kind(), c.date.Kind());
    }
    // A local date near MinValue whose UTC instant lies before it survives the trip.
    clock->SetZone(TimeSpan(-5, 0, 0));
    DateTime early(1, 1, 1, 2, 0, 0, DateTimeKind::Local);
    // At +5, 02:00 on the first day is 21:00 UTC on the day before, three hours below tick 0. The
    // binary form has to carry that negative instant and still give back 02:00.
    clock->SetZone(TimeSpan(5, 0, 0));
    EXPECT_EQ(DateTime::FromBinary(early.ToBinary()), early);
}

TEST_F(ClockTest, SummerTimeConversionTable) {
    UseSummerZone();
    struct Case {
        DateTime local;
        DateTime utc;
    };
    // 02:30 on 31 March does not exist; with the earlier offset of +1 it gives 01:30 UTC, the same
    // instant as 03:30 at +2. 02:30 on 27 October happens twice, and the +1 reading gives 01:30
    // UTC, not 00:30.
    const Case toUtc[] = {
        {DateTime(2024, 3, 31, 1, 30, 0), DateTime(2024, 3, 31, 0, 30, 0)},
        {DateTime(2024, 3, 31, 2, 30, 0), DateTime(2024, 3, 31, 1, 30, 0)},  // skipped hour: offset before
        {DateTime(2024, 3, 31, 3, 30, 0), DateTime(2024, 3, 31, 1, 30, 0)},
        {DateTime(2024, 7, 1, 12, 0, 0), DateTime(2024, 7, 1, 10, 0, 0)},
        {DateTime(2024, 10, 27, 2, 30, 0), DateTime(2024, 10, 27, 1, 30, 0)},  // repeated hour: standard
        {DateTime(2024, 10, 27, 3, 30, 0), DateTime(2024, 10, 27, 2, 30, 0)},
        {DateTime(2024, 12, 1, 0, 0, 0), DateTime(2024, 11, 30, 23, 0, 0)},
    };
    for (const auto& c : toUtc) {
        SCOPED_TRACE(c.local.ToRoundTrip());
        // WithKind only relabels the date, without shifting its ticks; the shift happens in
        // ToUniversalTime.
        DateTime u = c.local.WithKind(DateTimeKind::Local).ToUniversalTime();
        EXPECT_EQ(u, c.utc);
        EXPECT_EQ(u.Kind(), DateTimeKind::Utc);
    }
    // This direction has one answer for every instant. In March 00:59 UTC shows 01:59 and 01:00
    // shows 03:00; in October 00:59 shows 02:59 and 01:00 shows 02:00.
    const Case toLocal[] = {
        {DateTime(2024, 3, 31, 1, 59, 0), DateTime(2024, 3, 31, 0, 59, 0)},
        {DateTime(2024, 3, 31, 3, 0, 0), DateTime(2024, 3, 31, 1, 0, 0)},
        {DateTime(2024, 10, 27, 2, 59, 0), DateTime(2024, 10, 27, 0, 59, 0)},
        {DateTime(2024, 10, 27, 2, 0, 0), DateTime(2024, 10, 27, 1, 0, 0)},
    };
    for (const auto& c : toLocal) {
        SCOPED_TRACE(c.utc.ToRoundTrip());
        DateTime l = c.utc.WithKind(DateTimeKind::Utc).ToLocalTime();
        EXPECT_EQ(l, c.local);
        EXPECT_EQ(l.Kind(), DateTimeKind::Local);
    }
}

TEST_F(ClockTest, TomorrowMorningAcrossTheChangeIsWallTime) {
    UseSummerZone();
    clock->SetLocal(DateTime(2024, 3, 30, 20, 0, 0));
    DateTime now = DateTime::Now();
    EXPECT_EQ(now, DateTime(2024, 3, 30, 20, 0, 0));
    EXPECT_EQ(now.Kind(), DateTimeKind::Local);
    // Date arithmetic works on wall time and ignores the zone. 20:00 at +1 is 19:00 UTC and 07:00
    // at +2 is 05:00 UTC, so 10 hours lie between them although the wall clock shows 11.
    DateTime alarm = now.Date().AddDays(1).AddHours(7);
    EXPECT_EQ(alarm.Hour(), 7);
    // Only 10 real hours pass: the clocks went forward overnight.
    EXPECT_EQ((alarm.ToUniversalTime() - DateTime::UtcNow()).Ticks(), 10 * H);
}

TEST_F(ClockTest, FakeClockFollowsStepsUnlessFrozen) {
    EXPECT_EQ(DateTime::Now(), DateTime(2024, 1, 1, 12, 0, 0));  // default start, UTC+0
    clock->SetUtc(DateTime(2024, 5, 1, 8, 0, 0));
    clock->SetZone(TimeSpan(3, 0, 0));
    EXPECT_EQ(DateTime::Now(), DateTime(2024, 5, 1, 11, 0, 0));  // the instant stays
    // 60 steps of half a second add 30 seconds.
    for (int i = 0; i < 60; ++i) clock->OnStep(0.5f);
    EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 5, 1, 8, 0, 30));
    clock->Freeze(true);
    clock->OnStep(10.0f);
    // Freezing stops OnStep but not Advance, so the 10-second step is lost while the hour counts:
    // 08:00:30 becomes 09:00:30.
    clock->Advance(TimeSpan(1, 0, 0));
    EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 5, 1, 9, 0, 30));
    clock->Freeze(false);
    clock->OnStep(-1.0f);  // a negative delta never runs the clock back
    EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 5, 1, 9, 0, 30));
}

TEST_F(ClockTest, RoundTripTextAndUnixMilliseconds) {
    clock->SetZone(TimeSpan(3, 0, 0));
    EXPECT_EQ(DateTime(2024, 1, 1, 0, 0, 0, DateTimeKind::Utc).ToRoundTrip(), "2024-01-01T00:00:00.0000000Z");
    EXPECT_EQ(DateTime(2024, 1, 1, 5, 6, 7, DateTimeKind::Local).AddTicks(1234567).ToRoundTrip(),
              "2024-01-01T05:06:07.1234567+03:00");
    EXPECT_EQ(DateTime(2024, 1, 1).ToRoundTrip(), "2024-01-01T00:00:00.0000000");

    struct Case {
        const char* text;
        bool ok;
        int64_t ticks;
        DateTimeKind kind;
    };
    const int64_t base = DateTime(2024, 1, 1).Ticks();
    // A short fraction is padded on the right, so ".5" is 5,000,000 ticks. Rejected are a space in
    // place of the T, a day that does not exist, a dot without digits, an eighth fraction digit,
    // text after the Z, and empty input.
    const Case cases[] = {
        {"2024-01-01T00:00:00.0000000Z", true, base, DateTimeKind::Utc},
        {"2024-01-01T00:00:00.0000001Z", true, base + 1, DateTimeKind::Utc},
        {"2024-01-01T00:00:00.5", true, base + 5000000, DateTimeKind::Unset},
        {"2024-01-01T00:00:00+01:00", true, base + 2 * H, DateTimeKind::Local},  // 23:00 UTC is 02:00 at +3
        {"2024-01-01T00:00:00", true, base, DateTimeKind::Unset},
        {"2024-01-01 00:00:00Z", false, 0, DateTimeKind::Unset},
        {"2024-02-30T00:00:00Z", false, 0, DateTimeKind::Unset},
        {"2024-01-01T00:00:00.Z", false, 0, DateTimeKind::Unset},
        {"2024-01-01T00:00:00.00000001Z", false, 0, DateTimeKind::Unset},
        {"2024-01-01T00:00:00Zx", false, 0, DateTimeKind::Unset},
        {"", false, 0, DateTimeKind::Unset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime out;
        ASSERT_EQ(DateTime::TryParseRoundTrip(c.text, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out.Ticks(), c.ticks);
            EXPECT_EQ(out.Kind(), c.kind);
            // Prints the parsed date and parses it again, which must give the same ticks for every
            // kind.
            EXPECT_EQ(DateTime::ParseRoundTrip(out.ToRoundTrip()).Ticks(), out.Ticks());
        } else {
            // Both parsers must refuse the same texts: the Try form returns false, the other
            // throws.
            EXPECT_THROW(DateTime::ParseRoundTrip(c.text), FormatException);
        }
    }

    EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 1, DateTimeKind::Utc).UnixMilliseconds(), 1000);
    // Half a millisecond before the epoch truncates to 0, not -1.
    EXPECT_EQ(DateTime(DateTime::UnixEpochTicks - 5000, DateTimeKind::Utc).UnixMilliseconds(), 0);
    // 15,000 ticks is 1.5 ms, so truncation toward zero gives -1 where rounding down would give
    // -2.
    EXPECT_EQ(DateTime(DateTime::UnixEpochTicks - 15000, DateTimeKind::Utc).UnixMilliseconds(), -1);
    // 03:00 local at +3 is midnight UTC, so the zone has to be taken off before counting.
    EXPECT_EQ(DateTime(1970, 1, 1, 3, 0, 0, DateTimeKind::Local).UnixMilliseconds(), 0);
    EXPECT_EQ(DateTime::FromUnixMilliseconds(1704067200000), DateTime(2024, 1, 1));
}

TEST(SystemClockTest, LocalAgreesWithZone) {
    SystemClock system;
    DateTime utc = system.UtcNow();
    DateTime local = system.LocalNow();
    EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    TimeSpan offset = system.LocalZone().OffsetAtUtc(utc.Ticks());
    // The two clock readings happen at slightly different moments, so the difference may miss the
    // offset by up to 5 seconds.
    EXPECT_LE((local - utc - offset).Duration(), TimeSpan(0, 0, 5));
    // The probed zone agrees with the C library across the year (run under a TZ with summer time too).
    DateTime midnight = utc.Date();
    // Samples every fifth day over a year, so that in a zone with summer time both offsets are
    // compared.
    for (int day = 0; day < 366; day += 5) {
        DateTime at = midnight.AddDays(day);
        std::time_t t =
            static_cast<std::time_t>((at.Ticks() - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond);
        std::tm tm{};
        ASSERT_TRUE(localtime_r(&t, &tm));
        // tm_gmtoff is in seconds east of UTC, so the offset in ticks is divided down to seconds
        // first.
        EXPECT_EQ(system.LocalZone().OffsetAtUtc(at.Ticks()).Ticks() / TimeSpan::TicksPerSecond,
                  tm.tm_gmtoff);
    }
}

}  // namespace
}  // namespace engine
