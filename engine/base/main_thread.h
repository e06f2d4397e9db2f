#pragma once
// The main thread and the queue other threads post work to; the runtime
// drains it at every frame start, in post order.
#include <functional>

namespace engine {

class MainThread {
public:
    static bool IsCurrent();
    // Marks the calling thread as the main thread (the runtime does this).
    static void SetCurrent();
    static void Post(std::function<void()> work);
    // Runs everything posted so far; work posted while draining waits for the next drain.
    static void Drain();
    static void Clear();
};

}  // namespace engine
