#include "engine/data/scene_file.h"

namespace engine::data {

bool LoadSceneFile(const std::string&, Scene&) { return false; }

}  // namespace engine::data
