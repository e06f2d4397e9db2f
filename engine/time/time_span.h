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
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : m_Ticks(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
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
    constexpr int Hours() const { return static_cast<int>(m_Ticks / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(m_Ticks / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(m_Ticks / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(m_Ticks / TicksPerMillisecond % 1000); }
    constexpr double TotalDays() const { return static_cast<double>(m_Ticks) / TicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(m_Ticks) / TicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(m_Ticks) / TicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(m_Ticks) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(m_Ticks) / TicksPerMillisecond; }
    constexpr TimeSpan Duration() const { return TimeSpan(m_Ticks < 0 ? -m_Ticks : m_Ticks); }
    constexpr TimeSpan Negate() const { return TimeSpan(-m_Ticks); }

    // "[-][d.]hh:mm:ss[.fffffff]"
    std::string ToString() const;

    constexpr TimeSpan operator-() const { return TimeSpan(-m_Ticks); }
    constexpr TimeSpan& operator+=(TimeSpan o) {
        m_Ticks += o.m_Ticks;
        return *this;
    }
    constexpr TimeSpan& operator-=(TimeSpan o) {
        m_Ticks -= o.m_Ticks;
        return *this;
    }
    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.m_Ticks + b.m_Ticks); }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.m_Ticks - b.m_Ticks); }
    friend constexpr TimeSpan operator*(TimeSpan a, double k) {
        return TimeSpan(static_cast<int64_t>(a.m_Ticks * k));
    }
    friend constexpr double operator/(TimeSpan a, TimeSpan b) {
        return static_cast<double>(a.m_Ticks) / static_cast<double>(b.m_Ticks);
    }
    friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) = default;

private:
    int64_t m_Ticks = 0;
};

}  // namespace engine
