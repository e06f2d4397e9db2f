#pragma once
// A calendar date and time: ticks of 100 ns since 0001-01-01 00:00:00
// (proleptic Gregorian) and a kind. Local/UTC conversions use the zone of
// the current clock (Clock::Current()).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/reflect/enum_info.h"
#include "engine/time/time_span.h"

namespace engine {

class Culture;
class TimeZone;

ENGINE_ENUM(DateTimeKind, (Unset, 0), (Utc, 1), (Local, 2))
ENGINE_ENUM(DayOfWeek, (Sunday, 0), (Monday, 1), (Tuesday, 2), (Wednesday, 3), (Thursday, 4), (Friday, 5),
            (Saturday, 6))

class DateTime {
public:
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    // Throws ArgumentOutOfRangeException outside MinValue..MaxValue.
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unset);
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unset);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unset);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unset);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    // From the current clock.
    static DateTime Now();
    static DateTime UtcNow();
    static DateTime Today();
    static DateTime FromUnixMilliseconds(int64_t milliseconds);
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    int64_t Ticks() const { return m_Ticks; }
    DateTimeKind Kind() const { return m_Kind; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(m_Ticks / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(m_Ticks / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(m_Ticks / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(m_Ticks / TimeSpan::TicksPerMillisecond % 1000); }
    engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;
    // Midnight of the same day, same kind.
    DateTime Date() const;
    TimeSpan TimeOfDay() const { return TimeSpan(m_Ticks % TimeSpan::TicksPerDay); }
    DateTime WithKind(DateTimeKind kind) const { return DateTime(m_Ticks, kind); }

    // Each throws ArgumentOutOfRangeException when the result leaves the range.
    DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is clamped to the target month's length.
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    // Unset dates are taken as local here, as local dates are.
    DateTime ToUniversalTime() const;
    // Unset dates are taken as UTC here.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime(const TimeZone& zone) const;
    DateTime ToLocalTime(const TimeZone& zone) const;

    // Local: UTC ticks in bits 0-61 with bit 63 set; UTC: ticks with bit 62 set;
    // unset: the ticks.
    int64_t ToBinary() const;
    static DateTime FromBinary(int64_t data);
    // Milliseconds since 1970-01-01 UTC, truncated toward zero.
    int64_t UnixMilliseconds() const;

    // "2024-01-01T00:00:00.0000000Z" (UTC), "...+03:00" (local), no suffix (unset).
    std::string ToRoundTrip() const;
    // Reads ToRoundTrip's form back exactly (an offset gives a local date);
    // throws FormatException.
    static DateTime ParseRoundTrip(std::string_view text);
    static bool TryParseRoundTrip(std::string_view text, DateTime& out);

    // Culture patterns ("G": general date and time; "d": short date; "T": long time).
    std::string ToString(const Culture& culture, std::string_view format = "G") const;
    // "G" of Culture::Current().
    std::string ToString() const;
    // Reads the culture's "G" pattern; false (and `out` untouched) on any mismatch.
    static bool TryParse(std::string_view text, const Culture& culture, DateTime& out);

    friend TimeSpan operator-(const DateTime& a, const DateTime& b) {
        return TimeSpan(a.m_Ticks - b.m_Ticks);
    }
    friend DateTime operator-(const DateTime& a, TimeSpan s) { return a.AddTicks(-s.Ticks()); }
    friend DateTime operator+(const DateTime& a, TimeSpan s) { return a.AddTicks(s.Ticks()); }
    // Compare ticks only, as the kinds are not converted.
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.m_Ticks == b.m_Ticks; }
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.m_Ticks <=> b.m_Ticks; }

private:
    void YearMonthDay(int& year, int& month, int& day) const;

    int64_t m_Ticks = 0;
    DateTimeKind m_Kind = DateTimeKind::Unset;
};

}  // namespace engine
