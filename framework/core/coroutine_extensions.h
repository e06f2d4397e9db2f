#pragma once
// Waiting for one routine to end, then calling back.
#include "engine/events/action.h"
#include "engine/routine/routine_handle.h"

namespace Zell {

class CoroutineExtensions {
public:
    static void Kill(engine::RoutineHandle handle);
    static engine::RoutineHandle OnComplete(engine::RoutineHandle target, const engine::Action<>& complete,
                                            bool bindOnScene = true);
};

}  // namespace Zell
