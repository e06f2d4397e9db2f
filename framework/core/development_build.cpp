#include "framework/core/development_build.h"

#include "engine/app/app.h"

namespace Zell {
bool IsDevelopmentBuild() {
    return engine::App::IsDevelopmentBuild();
}
}  // namespace Zell
