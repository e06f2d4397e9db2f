#include "game/telemetry/main_thread_call.h"

#include "engine/base/main_thread.h"
#include "engine/events/action.h"
#include "framework/core/next_frame_call.h"

namespace Telemetry {
void OnMainThread(std::function<void()> work) {
    const engine::Action<> call([work = std::move(work)] { work(); });
    // Only the main thread may make the queue's agent.
    if (engine::MainThread::IsCurrent())
        Zell::NextFrameCall::Add(call);
    else
        engine::MainThread::Post([call] { Zell::NextFrameCall::Add(call); });
}

}  // namespace Telemetry
