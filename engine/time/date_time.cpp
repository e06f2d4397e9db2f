/*
 * Implements a date and time as a count of 100 ns ticks since 0001-01-01 plus a kind: Utc, Local
 * or Unset. Calendar fields go into ticks through DateToTicks and TimeToTicks and come back out
 * through YearMonthDay, and the Add methods end in a range check. Conversions that are given no
 * zone take it from Clock::Current(), so an installed clock also affects the binary and text
 * forms. Results outside years 1 to 9999 throw, except that zone conversions clamp to the nearest
 * end and TryParseRoundTrip returns false.
 */
#include "engine/time/date_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/exceptions.h"
#include "engine/time/clock.h"
#include "engine/time/time_zone.h"

namespace engine {
namespace {

// Days before each month, so entry m - 1 is the start of month m and the difference between
// neighbours is a month's length: in a leap year February has 60 - 31 = 29.
constexpr int kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
// The binary form keeps the kind in the top two bits and the ticks in the low 62. The last tick of
// year 9999 is about 3.16e18, below 2^62 (about 4.61e18), so the two do not overlap.
constexpr int64_t kLocalMask = static_cast<int64_t>(0x8000000000000000ULL);
constexpr int64_t kUtcMask = 0x4000000000000000LL;
constexpr int64_t kTicksMask = 0x3FFFFFFFFFFFFFFFLL;
constexpr int64_t kTicksCeiling = 0x4000000000000000LL;

[[noreturn]] void ThrowRange(const char* what) {
    throw ArgumentOutOfRangeException(what);
}

int64_t DateToTicks(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        ThrowRange("Year, Month, and Day parameters describe an un-representable DateTime.");
    const int* days = DateTime::IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    if (day < 1 || day > days[month] - days[month - 1])
        ThrowRange("Year, Month, and Day parameters describe an un-representable DateTime.");
    int64_t y = year - 1;
    // Whole years before this one, their leap days, then the days before this date. For
    // 2024-03-01, y is 2023: 738395 + 505 - 20 + 5 + 60 + 1 - 1 = 738945.
    int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    return n * TimeSpan::TicksPerDay;
}

int64_t TimeToTicks(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        ThrowRange("Hour, Minute, and Second parameters describe an un-representable DateTime.");
    return hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
           second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

bool InRange(int64_t ticks) {
    return ticks >= 0 && ticks <= DateTime::MaxTicks;
}

TimeZone CurrentZone() {
    return Clock::Current().LocalZone();
}

// Used by the zone conversions, where a valid time near either end of the range can be pushed past
// it by the offset.
int64_t ClampTicks(int64_t ticks) {
    return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

// Reads exactly `count` decimal digits; signs and spaces fail. `out` is written only on success.
bool Digits(std::string_view s, size_t pos, size_t count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : m_Ticks(ticks), m_Kind(kind) {
    if (!InRange(ticks))
        ThrowRange("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : m_Ticks(DateToTicks(year, month, day)), m_Kind(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : m_Ticks(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second, 0)), m_Kind(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : m_Ticks(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second, millisecond)), m_Kind(kind) {}

DateTime DateTime::Now() {
    return Clock::Current().LocalNow();
}
DateTime DateTime::UtcNow() {
    return Clock::Current().UtcNow();
}
DateTime DateTime::Today() {
    return Now().Date();
}

DateTime DateTime::FromUnixMilliseconds(int64_t milliseconds) {
    constexpr int64_t maxMs = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
    constexpr int64_t minMs = -UnixEpochTicks / TimeSpan::TicksPerMillisecond;
    // Checked before the multiplication below, which could overflow int64 for a large argument.
    if (milliseconds < minMs || milliseconds > maxMs) ThrowRange("Unix milliseconds out of range.");
    return DateTime(UnixEpochTicks + milliseconds * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

bool DateTime::IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) ThrowRange("Month must be between one and twelve.");
    const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

// Splits the day number into 400-, 100-, 4- and 1-year blocks, then looks the month up in the
// table.
void DateTime::YearMonthDay(int& year, int& month, int& day) const {
    int64_t n = m_Ticks / TimeSpan::TicksPerDay;
    int64_t y400 = n / 146097;
    n -= y400 * 146097;
    int64_t y100 = n / 36524;
    // The last day of a 400-year block divides out to a fifth century, since the fourth is one day
    // longer. It belongs to the fourth, so 4 becomes 3.
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    int64_t y4 = n / 1461;
    n -= y4 * 1461;
    int64_t y1 = n / 365;
    // The same applies to the last day of a leap year: for 0004-12-31, n is 1460 and 1460 / 365 =
    // 4. With y1 cut to 3, n becomes 365, which gives year 4, month 12, day 365 - 335 + 1 = 31.
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // n is now the zero-based day of the year, below days[12], so the search stops at December at
    // the latest.
    int m = 1;
    while (n >= days[m]) ++m;
    month = m;
    day = static_cast<int>(n - days[m - 1] + 1);
}

int DateTime::Year() const {
    int y, m, d;
    YearMonthDay(y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    YearMonthDay(y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    YearMonthDay(y, m, d);
    return d;
}

engine::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<engine::DayOfWeek>((m_Ticks / TimeSpan::TicksPerDay + 1) % 7);
}

int DateTime::DayOfYear() const {
    int y, m, d;
    YearMonthDay(y, m, d);
    return (IsLeapYear(y) ? kDaysToMonth366 : kDaysToMonth365)[m - 1] + d;
}

DateTime DateTime::Date() const {
    return DateTime(m_Ticks - m_Ticks % TimeSpan::TicksPerDay, m_Kind);
}

DateTime DateTime::AddTicks(int64_t ticks) const {
    // Both limits are compared without forming the sum, which could overflow for a large argument.
    if (ticks > MaxTicks - m_Ticks || ticks < -m_Ticks)
        ThrowRange("The added or subtracted value results in an un-representable DateTime.");
    return DateTime(m_Ticks + ticks, m_Kind);
}

namespace {
// Rounds to the nearest whole tick, so 1.5 days gives 1,296,000,000,000. The negated test also
// catches NaN, and its limits lie just inside int64 so that the cast is defined; AddTicks then
// applies the calendar range.
int64_t ScaledTicks(double value, int64_t unit) {
    double ticks = std::round(value * static_cast<double>(unit));
    if (!(ticks > -9.2e18 && ticks < 9.2e18))
        ThrowRange("The added or subtracted value results in an un-representable DateTime.");
    return static_cast<int64_t>(ticks);
}
}  // namespace

DateTime DateTime::AddMilliseconds(double v) const {
    return AddTicks(ScaledTicks(v, TimeSpan::TicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double v) const {
    return AddTicks(ScaledTicks(v, TimeSpan::TicksPerSecond));
}
DateTime DateTime::AddMinutes(double v) const {
    return AddTicks(ScaledTicks(v, TimeSpan::TicksPerMinute));
}
DateTime DateTime::AddHours(double v) const {
    return AddTicks(ScaledTicks(v, TimeSpan::TicksPerHour));
}
DateTime DateTime::AddDays(double v) const {
    return AddTicks(ScaledTicks(v, TimeSpan::TicksPerDay));
}

DateTime DateTime::AddMonths(int months) const {
    // Keeps the month total below well within int.
    if (months < -120000 || months > 120000) ThrowRange("Months out of range.");
    int y, m, d;
    YearMonthDay(y, m, d);
    // Months are counted from year 0 with January as 0. One month after January 2024 is 24289,
    // which splits into year 2024 and month 1 + 1 = 2.
    int total = y * 12 + (m - 1) + months;
    int year = total / 12;
    int month = total % 12 + 1;
    // Must come before DaysInMonth: a negative total can also give a month below 1.
    if (year < 1 || year > 9999)
        ThrowRange("The added or subtracted value results in an un-representable DateTime.");
    // A day the target month lacks becomes its last day, so January 31 plus one month is February
    // 29 in 2024.
    int day = std::min(d, DaysInMonth(year, month));
    return DateTime(DateToTicks(year, month, day) + m_Ticks % TimeSpan::TicksPerDay, m_Kind);
}

DateTime DateTime::AddYears(int years) const {
    if (years < -10000 || years > 10000) ThrowRange("Years out of range.");
    // Leap days follow the AddMonths rule: 2024-02-29 plus one year is 2025-02-28.
    return AddMonths(years * 12);
}

// An Unset value is taken as local time here, but as UTC in ToLocalTime.
DateTime DateTime::ToUniversalTime(const TimeZone& zone) const {
    if (m_Kind == DateTimeKind::Utc) return *this;
    return DateTime(ClampTicks(m_Ticks - zone.OffsetAtLocal(m_Ticks).Ticks()), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime(const TimeZone& zone) const {
    if (m_Kind == DateTimeKind::Local) return *this;
    return DateTime(ClampTicks(m_Ticks + zone.OffsetAtUtc(m_Ticks).Ticks()), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    return m_Kind == DateTimeKind::Utc ? *this : ToUniversalTime(CurrentZone());
}

DateTime DateTime::ToLocalTime() const {
    return m_Kind == DateTimeKind::Local ? *this : ToLocalTime(CurrentZone());
}

// A Local value is stored as its UTC instant, so FromBinary shows the same instant in whatever
// zone is current when it is read.
int64_t DateTime::ToBinary() const {
    switch (m_Kind) {
        case DateTimeKind::Local: {
            // Unclamped UTC ticks: a local date near MinValue may lie before it in UTC.
            int64_t ticks = m_Ticks - CurrentZone().OffsetAtLocal(m_Ticks).Ticks();
            // A negative count is wrapped to just below 2^62 to leave the kind bits free. Midnight
            // on 0001-01-01 at UTC+1 is -36,000,000,000 ticks and is stored as 2^62 minus
            // 36,000,000,000.
            if (ticks < 0) ticks += kTicksCeiling;
            return ticks | kLocalMask;
        }
        case DateTimeKind::Utc:
            return m_Ticks | kUtcMask;
        default:
            return m_Ticks;
    }
}

DateTime DateTime::FromBinary(int64_t data) {
    if ((data & kLocalMask) != 0) {
        int64_t ticks = data & kTicksMask;
        // Undoes the wrap made by ToBinary. Valid dates end far below this last day under the
        // ceiling, so they are not mistaken for wrapped ones.
        if (ticks > kTicksCeiling - TimeSpan::TicksPerDay) ticks -= kTicksCeiling;
        TimeZone zone = CurrentZone();
        int64_t local = ticks + zone.OffsetAtUtc(ticks).Ticks();
        return DateTime(ClampTicks(local), DateTimeKind::Local);
    }
    int64_t ticks = data & kTicksMask;
    DateTimeKind kind = (data & kUtcMask) != 0 ? DateTimeKind::Utc : DateTimeKind::Unset;
    if (!InRange(ticks))
        ThrowRange("The binary data must result in a DateTime with ticks between MinValue and MaxValue.");
    return DateTime(ticks, kind);
}

int64_t DateTime::UnixMilliseconds() const {
    // An Unset value counts as local time, as in ToUniversalTime.
    int64_t utc = ToUniversalTime().Ticks() - UnixEpochTicks;
    return utc / TimeSpan::TicksPerMillisecond;  // C++ division truncates toward zero
}

std::string DateTime::ToRoundTrip() const {
    int y, m, d;
    YearMonthDay(y, m, d);
    char buffer[48];
    // Seven fraction digits hold every tick, so no precision is lost. n is the index of the
    // terminator, where the suffix is then written.
    int n = std::snprintf(buffer, sizeof(buffer), "%04d-%02d-%02dT%02d:%02d:%02d.%07lld", y, m, d, Hour(),
                          Minute(), Second(), static_cast<long long>(m_Ticks % TimeSpan::TicksPerSecond));
    if (m_Kind == DateTimeKind::Utc) {
        buffer[n++] = 'Z';
        buffer[n] = '\0';
    } else if (m_Kind == DateTimeKind::Local) {
        int64_t offset = CurrentZone().OffsetAtLocal(m_Ticks).Ticks() / TimeSpan::TicksPerMinute;
        char sign = offset < 0 ? '-' : '+';
        // The sign is printed separately, so -90 minutes becomes -01:30 and not a minus on both
        // parts.
        if (offset < 0) offset = -offset;
        std::snprintf(buffer + n, sizeof(buffer) - n, "%c%02lld:%02lld", sign,
                      static_cast<long long>(offset / 60), static_cast<long long>(offset % 60));
    }
    return buffer;
}

// Accepts the ToRoundTrip layout, with the fraction and the zone suffix optional. `out` is left
// alone on failure.
bool DateTime::TryParseRoundTrip(std::string_view s, DateTime& out) {
    int y, mo, d, h, mi, sec;
    // The size test stands ahead of the first direct index, so short text fails before s[4] is
    // read.
    if (!Digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' ||
        !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, sec))
        return false;
    size_t pos = 19;
    int64_t fraction = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int digits = 0;
        // Stops after seven digits. An eighth stays at `pos`, matches no suffix below and makes
        // the parse fail.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < 7) {
            fraction = fraction * 10 + (s[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0) return false;
        // Pads to whole ticks: ".5" becomes 5,000,000.
        for (; digits < 7; ++digits) fraction *= 10;
    }
    // Digits yields no negative numbers, so hours, minutes and seconds need only upper limits. The
    // month is tested before DaysInMonth, which throws on a bad one, and these checks keep the
    // tick helpers from throwing too.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59)
        return false;
    int64_t ticks = DateToTicks(y, mo, d) + TimeToTicks(h, mi, sec, 0) + fraction;
    if (pos == s.size()) {
        out = DateTime(ticks, DateTimeKind::Unset);
        return true;
    }
    if (s[pos] == 'Z' && pos + 1 == s.size()) {
        out = DateTime(ticks, DateTimeKind::Utc);
        return true;
    }
    int oh, om;
    // The offset must be exactly six characters and end the text.
    if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && Digits(s, pos + 1, 2, oh) &&
        s[pos + 3] == ':' && Digits(s, pos + 4, 2, om) && oh <= 14 && om <= 59) {
        int64_t offset =
            (oh * TimeSpan::TicksPerHour + om * TimeSpan::TicksPerMinute) * (s[pos] == '-' ? -1 : 1);
        // Local time minus offset gives UTC: 12:00-02:00 is 14:00. The result is then shown in the
        // current clock's zone, so the offset in the text is not kept.
        int64_t utc = ticks - offset;
        if (!InRange(utc)) return false;
        out = DateTime(utc, DateTimeKind::Utc).ToLocalTime();
        return true;
    }
    return false;
}

DateTime DateTime::ParseRoundTrip(std::string_view text) {
    DateTime result;
    if (!TryParseRoundTrip(text, result))
        throw FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
    return result;
}

}  // namespace engine
