#pragma once
// Scene files: data/scenes/<Name>.scene.json.
#include <string>

namespace engine {
class Scene;
namespace data {

// Builds the file's objects into `scene` inside a hook deferral (no hooks
// run); the scene loader runs Awake/OnEnable afterwards. False (logged) when
// the file is missing or malformed.
bool LoadSceneFile(const std::string& filePath, Scene& scene);

}  // namespace data
}  // namespace engine
