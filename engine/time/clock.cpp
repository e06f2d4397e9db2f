/*
 * Answers what time it is through one process-wide clock that can be swapped: SetCurrent installs
 * a clock, and with none installed a single shared SystemClock answers. SystemClock reads the
 * system time and takes local offsets from the C library, while FakeClock holds a UTC tick count
 * that moves only through its setters, Advance and OnStep. One mutex guards the installed pointer,
 * and each FakeClock has its own for its ticks, zone and frozen flag.
 */
#include "engine/time/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/base/static_reset.h"

namespace engine {
namespace {

struct CurrentClock {
    std::mutex mutex;
    std::shared_ptr<Clock> clock;
};

CurrentClock& Installed() {
    static CurrentClock current;
    return current;
}

// One SystemClock serves the whole process, so the zone it has probed survives
// SetCurrent(nullptr).
std::shared_ptr<Clock> DefaultClock() {
    static std::shared_ptr<Clock> system = std::make_shared<SystemClock>();
    return system;
}

ENGINE_STATIC_RESET([] { Clock::SetCurrent(nullptr); });

// UTC offset of the C library's local zone at a Unix time, via localtime_r/timegm.
int64_t LocalOffsetSeconds(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    // timegm reads the local fields as if they were UTC, so the difference is the offset: two
    // hours ahead gives 7200.
    return static_cast<int64_t>(timegm(&local)) - static_cast<int64_t>(t);
}

int64_t UnixSecondsToTicks(int64_t seconds) {
    return DateTime::UnixEpochTicks + seconds * TimeSpan::TicksPerSecond;
}

// Samples the offset once a day, from about two years back to three years ahead, and turns a
// difference between neighbouring samples into a transition.
TimeZone ProbeSystemZone() {
    constexpr int64_t day = 86400;
    std::time_t now = std::time(nullptr);
    int64_t start = static_cast<int64_t>(now) - 2 * 366 * day;
    int64_t end = static_cast<int64_t>(now) + 3 * 366 * day;
    int64_t base = LocalOffsetSeconds(static_cast<std::time_t>(start));
    std::vector<ZoneTransition> transitions;
    int64_t previous = base;
    for (int64_t t = start + day; t <= end; t += day) {
        int64_t offset = LocalOffsetSeconds(static_cast<std::time_t>(t));
        if (offset == previous) continue;
        // The change lies in (t - day, t]: find its first second.
        int64_t lo = t - day, hi = t;
        // lo keeps an instant with the old offset and hi one without it; at most 17 halvings bring
        // a day down to adjacent seconds.
        while (hi - lo > 1) {
            int64_t mid = lo + (hi - lo) / 2;
            if (LocalOffsetSeconds(static_cast<std::time_t>(mid)) == previous)
                lo = mid;
            else
                hi = mid;
        }
        transitions.push_back({UnixSecondsToTicks(hi), TimeSpan(offset * TimeSpan::TicksPerSecond)});
        previous = offset;
    }
    return TimeZone(TimeSpan(base * TimeSpan::TicksPerSecond), std::move(transitions));
}

}  // namespace

DateTime Clock::LocalNow() const {
    return UtcNow().ToLocalTime(LocalZone());
}

std::shared_ptr<Clock> Clock::CurrentShared() {
    CurrentClock& c = Installed();
    std::lock_guard lock(c.mutex);
    return c.clock ? c.clock : DefaultClock();
}

Clock& Clock::Current() {
    CurrentClock& c = Installed();
    std::lock_guard lock(c.mutex);
    return c.clock ? *c.clock : *DefaultClock();
}

void Clock::SetCurrent(std::shared_ptr<Clock> clock) {
    CurrentClock& c = Installed();
    std::lock_guard lock(c.mutex);
    c.clock = std::move(clock);
}

DateTime SystemClock::UtcNow() const {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    int64_t hundredNs = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return DateTime(DateTime::UnixEpochTicks + hundredNs, DateTimeKind::Utc);
}

// Asks the C library for the offset at this very instant, so the probed zone and its limited
// window play no part.
DateTime SystemClock::LocalNow() const {
    DateTime utc = UtcNow();
    std::time_t seconds =
        static_cast<std::time_t>((utc.Ticks() - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond);
    return DateTime(utc.Ticks() + LocalOffsetSeconds(seconds) * TimeSpan::TicksPerSecond,
                    DateTimeKind::Local);
}

TimeZone SystemClock::LocalZone() const {
    // The first caller probes while concurrent callers wait; later calls return a copy of the same
    // table.
    std::call_once(m_ZoneOnce, [this] { m_Zone = ProbeSystemZone(); });
    return m_Zone;
}

FakeClock::FakeClock() : m_UtcTicks(DateTime(2024, 1, 1, 12, 0, 0).Ticks()) {}

DateTime FakeClock::UtcNow() const {
    std::lock_guard lock(m_Mutex);
    return DateTime(m_UtcTicks, DateTimeKind::Utc);
}

DateTime FakeClock::LocalNow() const {
    // Time and zone are read under one lock. Calling UtcNow or LocalZone from here would lock the
    // non-recursive mutex twice.
    std::lock_guard lock(m_Mutex);
    return DateTime(m_UtcTicks, DateTimeKind::Utc).ToLocalTime(m_Zone);
}

TimeZone FakeClock::LocalZone() const {
    std::lock_guard lock(m_Mutex);
    return m_Zone;
}

void FakeClock::OnStep(float rawDelta) {
    // Written as a negation so that NaN is refused along with zero and negative deltas.
    if (!(rawDelta > 0.0f)) return;
    std::lock_guard lock(m_Mutex);
    if (m_Frozen) return;
    m_UtcTicks = DateTime(m_UtcTicks)
                     .AddTicks(std::llround(static_cast<double>(rawDelta) * TimeSpan::TicksPerSecond))
                     .Ticks();
}

void FakeClock::SetLocal(const DateTime& local) {
    std::lock_guard lock(m_Mutex);
    // The kind is forced to Local because ToUniversalTime returns a Utc value unchanged. The zone
    // set at this moment decides the instant, so call SetZone first.
    m_UtcTicks = DateTime(local.Ticks(), DateTimeKind::Local).ToUniversalTime(m_Zone).Ticks();
}

void FakeClock::SetUtc(const DateTime& utc) {
    std::lock_guard lock(m_Mutex);
    m_UtcTicks = utc.Ticks();
}

void FakeClock::SetZone(TimeSpan baseOffset, std::vector<ZoneTransition> transitions) {
    SetZone(TimeZone(baseOffset, std::move(transitions)));
}

void FakeClock::SetZone(const TimeZone& zone) {
    std::lock_guard lock(m_Mutex);
    m_Zone = zone;
}

void FakeClock::Advance(TimeSpan span) {
    std::lock_guard lock(m_Mutex);
    m_UtcTicks = DateTime(m_UtcTicks).Add(span).Ticks();
}

void FakeClock::Freeze(bool frozen) {
    std::lock_guard lock(m_Mutex);
    m_Frozen = frozen;
}

bool FakeClock::Frozen() const {
    std::lock_guard lock(m_Mutex);
    return m_Frozen;
}

}  // namespace engine
