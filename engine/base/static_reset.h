#pragma once
// Statics of the engine, framework and game register a reset here so that
// every new Runtime starts as a fresh application. Resets run in
// registration order.
#include <functional>

namespace engine {

class StaticResets {
public:
    static int Register(std::function<void()> reset);
    static void RunAll();
};

}  // namespace engine

#define ENGINE_STATIC_RESET_CAT2(a, b) a##b
#define ENGINE_STATIC_RESET_CAT(a, b) ENGINE_STATIC_RESET_CAT2(a, b)
// ENGINE_STATIC_RESET([] { s_Instance = nullptr; });  at namespace scope in a .cpp
#define ENGINE_STATIC_RESET(fn) \
    static const int ENGINE_STATIC_RESET_CAT(engineStaticReset_, __LINE__) = ::engine::StaticResets::Register(fn)
