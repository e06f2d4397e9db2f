#pragma once
// Engine-internal: the routines hosted by behaviours, in start order.
#include <memory>

#include "engine/routine/routine.h"

namespace engine {

class Component;

class RoutineScheduler {
public:
    enum class Pass { Main, Fixed, EndOfFrame };

    static RoutineHandle Start(Component& host, std::shared_ptr<IEnumerator> routine);
    static void Stop(RoutineHandle handle);
    static void Stop(Component& host, const IEnumerator& routine);
    static void StopAll(Component& host);
    static bool IsRunning(RoutineHandle handle);
    // Resumes the routines whose wait ends in this pass.
    static void Run(Pass pass);
    static int RunningCount();
    // Drops every routine (frames destroyed); Runtime start and teardown.
    static void Reset();

    // Engine-internal: the host's count of running routines.
    static int& HostRoutineCount(Component& host);
};

}  // namespace engine
