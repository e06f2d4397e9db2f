/*
 * Turns floating-point amounts into tick counts and prints durations as text. The unit factories
 * and the scaling operator share one helper that multiplies, rounds and range-checks before it
 * casts, so they fail alike: ArgumentException for NaN, OverflowException for a result that 64
 * bits cannot hold.
 */
#include "engine/time/time_span.h"

#include <cmath>
#include <cstdio>

#include "engine/base/exceptions.h"

namespace engine {
namespace {

TimeSpan FromUnits(double value, int64_t ticksPerUnit) {
    if (std::isnan(value)) throw ArgumentException("TimeSpan does not accept NaN.");
    // Halves round away from zero. An infinite value passes through here and is caught by the
    // range check, which must come before the cast because converting an out-of-range double to an
    // integer is undefined.
    double ticks = std::round(value * static_cast<double>(ticksPerUnit));
    // 2^63 as a double; anything at or beyond it does not fit.
    if (ticks >= 9.2233720368547758e18 || ticks < -9.2233720368547758e18)
        throw OverflowException("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(static_cast<int64_t>(ticks));
}

}  // namespace

void TimeSpan::ThrowOverflow() {
    throw OverflowException("TimeSpan overflowed because the duration is too long.");
}

TimeSpan operator*(TimeSpan a, double k) {
    // The ticks travel through a double, so spans beyond 2^53 ticks (about 28 years) can lose
    // their lowest digits even when k is 1.
    return FromUnits(static_cast<double>(a.Ticks()) * k, 1);
}

TimeSpan TimeSpan::FromDays(double days) {
    return FromUnits(days, TicksPerDay);
}
TimeSpan TimeSpan::FromHours(double hours) {
    return FromUnits(hours, TicksPerHour);
}
TimeSpan TimeSpan::FromMinutes(double minutes) {
    return FromUnits(minutes, TicksPerMinute);
}
TimeSpan TimeSpan::FromSeconds(double seconds) {
    return FromUnits(seconds, TicksPerSecond);
}
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
    return FromUnits(milliseconds, TicksPerMillisecond);
}

std::string TimeSpan::ToString() const {
    // Negating as unsigned gives INT64_MIN a valid magnitude, which a signed negation could not.
    uint64_t t = m_Ticks < 0 ? 0 - static_cast<uint64_t>(m_Ticks) : static_cast<uint64_t>(m_Ticks);
    uint64_t days = t / TicksPerDay;
    uint64_t rest = t % TicksPerDay;
    char buffer[64];
    int n = 0;
    if (m_Ticks < 0) buffer[n++] = '-';
    if (days > 0)
        n += std::snprintf(buffer + n, sizeof(buffer) - n, "%llu.", static_cast<unsigned long long>(days));
    n += std::snprintf(buffer + n, sizeof(buffer) - n, "%02llu:%02llu:%02llu",
                       static_cast<unsigned long long>(rest / TicksPerHour),
                       static_cast<unsigned long long>(rest / TicksPerMinute % 60),
                       static_cast<unsigned long long>(rest / TicksPerSecond % 60));
    // 15,000,000 ticks print as 00:00:01.5000000; whole seconds get no fraction.
    if (uint64_t fraction = rest % TicksPerSecond)
        std::snprintf(buffer + n, sizeof(buffer) - n, ".%07llu", static_cast<unsigned long long>(fraction));
    return buffer;
}

}  // namespace engine
