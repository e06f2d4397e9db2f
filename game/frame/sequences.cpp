/*
 * Creates the shared generator on first use; the static reset deletes it, so the next call makes a
 * new one.
 */
#include "game/frame/sequences.h"

#include "engine/base/static_reset.h"

namespace Sequences {
namespace {
engine::RandomStream* s_Random = nullptr;
}

engine::RandomStream& EnumerableExtensions::Random() {
    if (!s_Random) s_Random = new engine::RandomStream();
    return *s_Random;
}

ENGINE_STATIC_RESET([] {
    delete s_Random;
    s_Random = nullptr;
});

}  // namespace Sequences
