/*
 * Holds a duration as one signed 64-bit tick count, from which the components, totals and
 * comparisons are computed on demand. Sums, differences and negation are checked and end in
 * ThrowOverflow instead of wrapping round. The factories taking doubles and the text form are
 * defined out of line, while the integer arithmetic is constexpr and can run at compile time.
 */
#pragma once
// A duration in ticks of 100 ns.
#include <cstdint>
#include <string>

namespace engine {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 600'000'000;
    static constexpr int64_t TicksPerHour = 36'000'000'000;
    static constexpr int64_t TicksPerDay = 864'000'000'000;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : m_Ticks(ticks) {}
    // The int arguments widen to 64 bits when multiplied by the constants. Parts need not be
    // normalised: (0, 90, 0) equals (1, 30, 0).
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : m_Ticks(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
    // With four or five arguments the first one means days, while with three it means hours.
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
        : m_Ticks(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
                  seconds * TicksPerSecond + milliseconds * TicksPerMillisecond) {}

    static constexpr TimeSpan Zero() { return TimeSpan(); }
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
    // Rounded to the nearest tick; throws OverflowException out of range.
    static TimeSpan FromDays(double days);
    static TimeSpan FromHours(double hours);
    static TimeSpan FromMinutes(double minutes);
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMilliseconds(double milliseconds);

    constexpr int64_t Ticks() const { return m_Ticks; }
    // Components (truncated toward zero, sign of the span).
    constexpr int Days() const { return static_cast<int>(m_Ticks / TicksPerDay); }
    // Division and remainder both truncate toward zero, so minus 90 minutes reads as Hours() -1
    // and Minutes() -30.
    constexpr int Hours() const { return static_cast<int>(m_Ticks / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(m_Ticks / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(m_Ticks / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(m_Ticks / TicksPerMillisecond % 1000); }
    constexpr double TotalDays() const { return static_cast<double>(m_Ticks) / TicksPerDay; }
    // The whole span in one unit, unlike the component of the same name: 90 minutes give 1.5 here
    // and 1 from Hours().
    constexpr double TotalHours() const { return static_cast<double>(m_Ticks) / TicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(m_Ticks) / TicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(m_Ticks) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(m_Ticks) / TicksPerMillisecond; }
    // Each throws OverflowException where the ticks would not fit.
    constexpr TimeSpan Duration() const { return m_Ticks < 0 ? Negate() : *this; }
    constexpr TimeSpan Negate() const {
        // INT64_MIN has no positive counterpart in 64 bits, so negating it would be undefined.
        if (m_Ticks == INT64_MIN) ThrowOverflow();
        return TimeSpan(-m_Ticks);
    }

    // "[-][d.]hh:mm:ss[.fffffff]"
    std::string ToString() const;

    constexpr TimeSpan operator-() const { return Negate(); }
    // Goes through the checked operator, so a throw leaves this span unchanged.
    constexpr TimeSpan& operator+=(TimeSpan o) { return *this = *this + o; }
    constexpr TimeSpan& operator-=(TimeSpan o) { return *this = *this - o; }
    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) {
        int64_t r = 0;
        // The builtin reports overflow without performing an undefined signed addition.
        if (__builtin_add_overflow(a.m_Ticks, b.m_Ticks, &r)) ThrowOverflow();
        return TimeSpan(r);
    }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) {
        int64_t r = 0;
        if (__builtin_sub_overflow(a.m_Ticks, b.m_Ticks, &r)) ThrowOverflow();
        return TimeSpan(r);
    }
    friend TimeSpan operator*(TimeSpan a, double k);
    // A plain ratio: 30 minutes over one hour is 0.5. A zero divisor does not throw but follows
    // floating-point division.
    friend constexpr double operator/(TimeSpan a, TimeSpan b) {
        return static_cast<double>(a.m_Ticks) / static_cast<double>(b.m_Ticks);
    }
    // Defaulting this also provides operator==, and both compare the ticks.
    friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) = default;

private:
    [[noreturn]] static void ThrowOverflow();
    int64_t m_Ticks = 0;
};

}  // namespace engine
