/*
 * Names a scheduler slot plus the generation that occupied it, so a handle kept after the slot is
 * reused no longer matches; generation 0 means no routine.
 */
#pragma once
// Generation-checked handle of a running routine; default = none.
#include <cstdint>

namespace engine {

class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(uint32_t slot, uint32_t generation) : m_Slot(slot), m_Generation(generation) {}

    bool IsRunning() const;
    bool IsNone() const { return m_Generation == 0; }
    uint32_t Slot() const { return m_Slot; }
    uint32_t Generation() const { return m_Generation; }
    bool operator==(const RoutineHandle& other) const = default;

private:
    uint32_t m_Slot = 0;
    uint32_t m_Generation = 0;
};

}  // namespace engine
