/*
 * Answers each referrer query on a worker with a preset result, guarded by a mutex and restored by
 * the static reset.
 */
#include "engine/services/referrer.h"

#include <mutex>

#include "engine/base/static_reset.h"
#include "engine/base/workers.h"

namespace engine::referrer {
namespace {

Result DefaultAnswer() { return Result{true, "utm_medium=organic", ""}; }

std::mutex g_Lock;
Result g_Answer = DefaultAnswer();

ENGINE_STATIC_RESET([] {
    std::lock_guard guard(g_Lock);
    g_Answer = DefaultAnswer();
});

}  // namespace

void Client::Query(std::function<void(const Result&)> callback) {
    // Copied before the job is queued, so a later SetAnswer does not change a query already made.
    Result answer;
    {
        std::lock_guard guard(g_Lock);
        answer = g_Answer;
    }
    Workers::Run([callback = std::move(callback), answer] {
        if (callback) callback(answer);
    });
}

void Client::SetAnswer(Result result) {
    std::lock_guard guard(g_Lock);
    g_Answer = std::move(result);
}

}  // namespace engine::referrer
