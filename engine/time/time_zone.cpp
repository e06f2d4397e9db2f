/*
 * Finds the UTC offset in force at an instant or at a wall-clock time. The constructor sorts the
 * transitions, and the binary search for UTC instants depends on that order. The wall-clock lookup
 * works backwards, testing each known offset against the UTC lookup.
 */
#include "engine/time/time_zone.h"

#include <algorithm>

namespace engine {

TimeZone::TimeZone(TimeSpan baseOffset, std::vector<ZoneTransition> transitions)
    : m_Base(baseOffset), m_Transitions(std::move(transitions)) {
    // A stable sort keeps transitions of the same instant in the given order, and the last of them
    // wins the lookup.
    std::stable_sort(
        m_Transitions.begin(), m_Transitions.end(),
        [](const ZoneTransition& a, const ZoneTransition& b) { return a.utcTicks < b.utcTicks; });
}

TimeSpan TimeZone::OffsetAtUtc(int64_t utcTicks) const {
    auto it = std::upper_bound(m_Transitions.begin(), m_Transitions.end(), utcTicks,
                               [](int64_t t, const ZoneTransition& z) { return t < z.utcTicks; });
    return it == m_Transitions.begin() ? m_Base : std::prev(it)->offset;
}

TimeSpan TimeZone::OffsetAtLocal(int64_t localTicks) const {
    bool found = false;
    TimeSpan best;
    auto consider = [&](TimeSpan candidate) {
        // A candidate fits if the instant it implies really has that offset. When clocks go back
        // from +2h to +1h, a repeated 02:30 fits both and +1h is kept.
        if (OffsetAtUtc(localTicks - candidate.Ticks()) != candidate) return;
        if (!found || candidate < best) best = candidate;
        found = true;
    };
    consider(m_Base);
    for (const auto& t : m_Transitions) consider(t.offset);
    if (found) return best;
    // In a gap: the offset before the forward change that skipped this time.
    TimeSpan previous = m_Base;
    for (const auto& t : m_Transitions) {
        // When 02:00 jumps to 03:00, 02:30 falls in this range and takes the earlier offset.
        if (localTicks >= t.utcTicks + previous.Ticks() && localTicks < t.utcTicks + t.offset.Ticks())
            return previous;
        previous = t.offset;
    }
    return m_Base;
}

bool operator==(const TimeZone& a, const TimeZone& b) {
    if (a.m_Base != b.m_Base || a.m_Transitions.size() != b.m_Transitions.size()) return false;
    for (size_t i = 0; i < a.m_Transitions.size(); ++i)
        if (a.m_Transitions[i].utcTicks != b.m_Transitions[i].utcTicks ||
            a.m_Transitions[i].offset != b.m_Transitions[i].offset)
            return false;
    return true;
}

}  // namespace engine
