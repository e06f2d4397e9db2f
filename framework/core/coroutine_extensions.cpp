/*
 * Thin wrappers over CoroutineHandler for ending a routine or following it.
 */
#include "framework/core/coroutine_extensions.h"

#include "framework/core/coroutine_handler.h"

namespace Zell {

void CoroutineExtensions::Kill(engine::RoutineHandle handle) {
    CoroutineHandler::Stop(handle);
}

engine::RoutineHandle CoroutineExtensions::OnComplete(engine::RoutineHandle target,
                                                      const engine::Action<>& complete, bool bindOnScene) {
    // The returned handle is the waiting routine's, not that of target.
    return CoroutineHandler::Start(engine::Yield(target), complete, bindOnScene, false);
}

}  // namespace Zell
