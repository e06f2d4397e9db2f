#pragma once
// Short-lived worker threads of the stand-in services. Every thread is owned
// and joined (at JoinAll, which the runtime calls at teardown); none is detached.
#include <functional>

namespace engine {

class Workers {
public:
    // Runs `work` on a new thread after `delaySeconds` of real time; refused (logged) while the runtime's teardown joins.
    static void Run(std::function<void()> work, float delaySeconds = 0);
    // Joins every worker, including those started by workers meanwhile.
    static void JoinAll();
    static int Running();
};

}  // namespace engine
