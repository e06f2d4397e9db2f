#pragma once
// A local time zone: a base UTC offset and the instants where the offset
// changes (daylight saving on and off).
#include <cstdint>
#include <vector>

#include "engine/time/time_span.h"

namespace engine {

struct ZoneTransition {
    // From this UTC instant (ticks since 0001-01-01) on, the zone's offset is `offset`.
    int64_t utcTicks = 0;
    TimeSpan offset;
};

class TimeZone {
public:
    TimeZone() = default;
    explicit TimeZone(TimeSpan baseOffset, std::vector<ZoneTransition> transitions = {});

    static TimeZone Utc() { return TimeZone(); }

    TimeSpan BaseUtcOffset() const { return m_Base; }
    // Sorted by instant.
    const std::vector<ZoneTransition>& Transitions() const { return m_Transitions; }
    bool SupportsDaylightSaving() const { return !m_Transitions.empty(); }

    TimeSpan OffsetAtUtc(int64_t utcTicks) const;
    // Offset for a wall-clock time. An ambiguous time (clocks set back) takes
    // the smaller, standard offset; a skipped time (clocks set forward) the
    // offset in force before the change.
    TimeSpan OffsetAtLocal(int64_t localTicks) const;
    bool IsDaylightSavingAtUtc(int64_t utcTicks) const { return OffsetAtUtc(utcTicks) > m_Base; }

    friend bool operator==(const TimeZone& a, const TimeZone& b);

private:
    TimeSpan m_Base;
    std::vector<ZoneTransition> m_Transitions;
};

}  // namespace engine
