#pragma once
#include <string>

namespace engine::anim {
class Animator;
}

namespace Zell::Utils {

// Length of the first clip named `clipName` among the animator's controller clips;
// logs an error and gives 0 when there is none.
float GetClipLength(const engine::anim::Animator& animator, const std::string& clipName);

}  // namespace Zell::Utils
