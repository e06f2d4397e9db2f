/*
 * Closes the start-up gate by throwing SkipAwakeStatic while the flag is off; a static reset opens
 * it again.
 */
#include "framework/core/awake_static.h"

#include "engine/base/static_reset.h"

namespace Zell {

bool AwakeStatic::enabled = true;

namespace {
ENGINE_STATIC_RESET([] { AwakeStatic::enabled = true; });
}  // namespace

void AwakeStatic::Done(const std::type_info&) {
    if (!enabled) throw SkipAwakeStatic();
}

}  // namespace Zell
