/*
 * Passes on the engine's development flag, asked afresh each call.
 */
#include "framework/core/development_build.h"

#include "engine/platform/app.h"

namespace Zell {
bool IsDevelopmentBuild() {
    return engine::App::IsDevelopmentBuild();
}
}  // namespace Zell
