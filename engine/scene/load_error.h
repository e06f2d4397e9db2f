#pragma once
// Why a scene's file could not be built, for the program and the scene loader.
#include <string>

namespace engine {

class Scene;

// Empty when the scene was built (or made in code); otherwise the file's first
// error (its name and the reason), and the scene stands empty.
const std::string& SceneLoadError(const Scene& scene);

}  // namespace engine
