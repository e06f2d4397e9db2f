#pragma once
// Wall-clock time. Everything in the engine that needs today's date asks
// Clock::Current(); tests install a FakeClock.
#include <memory>
#include <mutex>
#include <vector>

#include "engine/time/date_time.h"
#include "engine/time/time_zone.h"

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime UtcNow() const = 0;
    // UtcNow in the local zone, kind Local.
    virtual DateTime LocalNow() const;
    virtual TimeZone LocalZone() const = 0;
    // Called by the runtime once per Step with the raw frame delta.
    virtual void OnStep(float rawDelta) { (void)rawDelta; }

    // The clock in use; a SystemClock unless one was installed.
    static Clock& Current();
    static std::shared_ptr<Clock> CurrentShared();
    // nullptr restores the system clock.
    static void SetCurrent(std::shared_ptr<Clock> clock);
};

// The operating system's clock and zone. The zone's daylight-saving changes
// are read from the C library for a few years around the first use.
class SystemClock : public Clock {
public:
    DateTime UtcNow() const override;
    DateTime LocalNow() const override;
    TimeZone LocalZone() const override;

private:
    mutable std::once_flag m_ZoneOnce;
    mutable TimeZone m_Zone;
};

// A clock tests set. By default it starts at 2024-01-01 12:00 local in a
// UTC+0 zone and advances with every Step by the raw delta.
class FakeClock : public Clock {
public:
    FakeClock();

    DateTime UtcNow() const override;
    DateTime LocalNow() const override;
    TimeZone LocalZone() const override;
    void OnStep(float rawDelta) override;

    // The ticks are read as wall-clock time in the fake zone, whatever the kind.
    void SetLocal(const DateTime& local);
    void SetUtc(const DateTime& utc);
    // Keeps the current instant; local time moves with the offset.
    void SetZone(TimeSpan baseOffset, std::vector<ZoneTransition> transitions = {});
    void SetZone(const TimeZone& zone);
    void Advance(TimeSpan span);
    // A frozen clock ignores frame steps (Advance still moves it).
    void Freeze(bool frozen);
    bool Frozen() const;

private:
    mutable std::mutex m_Mutex;
    int64_t m_UtcTicks;
    TimeZone m_Zone;
    bool m_Frozen = false;
};

}  // namespace engine
