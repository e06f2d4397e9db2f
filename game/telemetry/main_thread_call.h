#pragma once
// The SDK stand-ins answer on their own threads; game state is touched only
// from the framework's next-frame queue on the main thread.
#include <functional>

namespace Telemetry {

// Queues `work` on Zell::NextFrameCall from any thread.
void OnMainThread(std::function<void()> work);

}  // namespace Telemetry
