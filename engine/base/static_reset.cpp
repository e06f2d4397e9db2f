/*
 * Collects reset callbacks and replays them on request.
 */
#include "engine/base/static_reset.h"

#include <vector>

namespace engine {
namespace {
// Created on first use, so static initialisers can register here whatever order their files are
// initialised in.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

int StaticResets::Register(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return static_cast<int>(Resets().size());
}

void StaticResets::RunAll() {
    for (auto& reset : Resets()) reset();
}

}  // namespace engine
