#pragma once
// Scene files: data/scenes/<Name>.scene.json (format in engine/data/README.md).
#include <string>

namespace engine {
class Scene;
namespace data {

// Builds the file's objects into `scene` inside a hook deferral (no hooks
// run); the scene loader runs Awake/OnEnable afterwards. False (logged) when
// the file is missing or malformed. Unknown fields, keys and component types
// are logged as warnings and the rest of the scene is still built.
bool LoadSceneFile(const std::string& filePath, Scene& scene);
// The same from text already read; `label` names the source in messages.
bool LoadSceneText(const std::string& text, const std::string& label, Scene& scene);

}  // namespace data
}  // namespace engine
